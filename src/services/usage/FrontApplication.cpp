/*
 * Builds the usage records' view of the front window: the application id is derived from the
 * window's identifiers, and every other field is copied over unchanged.
 */
#include "services/usage/FrontApplication.h"

#include "services/usage/AppIdentity.h"

FrontApplication FrontApplication::from(const FrontWindow& window) {
    FrontApplication application;
    // AppIdentity settles the id from the desktop-file id, the GTK application id and both
    // WM_CLASS parts together.
    application.appId = AppIdentity::appId(window.desktopFileId, window.gtkApplicationId,
                                           window.wmClassInstance, window.wmClassClass);
    application.name = window.name;
    application.processId = window.processId;
    application.windowId = window.windowId;
    application.geometry = window.geometry;
    application.frontSince = window.frontSince;
    application.titleSince = window.titleSince;
    return application;
}
