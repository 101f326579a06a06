#pragma once

#include <QtGlobal>

// A loopback port where nothing listens (it was free a moment ago): a request to it is refused.
quint16 closedPort();
