#pragma once

// The last step of the process, once the application's objects are gone and the usage day is saved.
class ProcessEnd {
public:
    // Delivers what pool work hands back meanwhile (PoolHandoff::drain, within its patience). Work still
    // running on the global pool then (a read of a browser's files on a mount that stopped answering,
    // which may never end) is not waited for: the process ends here with the status, its output flushed,
    // since the application object's destruction would wait for that pool. Otherwise returns the status
    // for main to return.
    static int afterQuit(int status);
};
