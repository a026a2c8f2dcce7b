#pragma once

#include <QString>

class QWidget;

namespace vantrel {

class InfoBar;
class WsMessage;

// What a message of the backend's live link does: application events, a
// permission reload, a notice to the person in charge of a project, the
// version dialog or the end of the sign-in.
class WsMessageUtil
{
public:
    // `context` is the home page; the events go out even without it.
    static void handle(QWidget *context, const WsMessage &message);
    // A success notice at the bottom right of the page for 10 s, with a
    // close button: on the page on top of the router when that page is in
    // the context's window, else on the context.
    static InfoBar *showInfoBar(QWidget *context, const QString &content, const QString &title);

private:
    static void _projectNotice(QWidget *context, qint64 projectId, const QString &title, const QString &suffix);
};

} // namespace vantrel
