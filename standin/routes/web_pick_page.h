#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

// The HTML of the customer's picking pages: made on the server, a small
// script for the calls and the viewer, nothing fetched from elsewhere. Every
// text that comes from the studio or the customer is escaped.
class WebPickPage
{
public:
    using Json = nlohmann::ordered_json;

    // What the customer picks from: one page of a project's drafts.
    struct Picking
    {
        Json project;        // the project record, as the studio's client reads it
        Json photos;         // the drafts of this page
        QString studio;      // the studio's name
        QString ticket;      // the customer's ticket
        bool pickedOnly = false;
        int page = 1;
        int pages = 1;
        qint64 picked = 0;   // the project's picks
        qint64 drafts = 0;   // the project's drafts
        qint64 first = 0;    // how many photos of the view come before this page's
        Json tagTally;       // [{name, count (required or null), marked}]
        QString closedReason; // why picking is closed; empty while open
    };
    static QByteArray picking(const Picking &model);

    // The step before a project: its name and what is asked.
    struct Entry
    {
        qint64 pid = 0;
        QString title;
        QString studio;
        bool askName = false;
        bool askPassword = false;
    };
    static QByteArray entry(const Entry &model);

    // A group's page: its members to choose from, or the name step when it
    // picks privately.
    struct Group
    {
        qint64 id = 0;
        QString title;
        QString studio;
        bool askName = false;
        Json members; // [{id, title, cover}]
    };
    static QByteArray group(const Group &model);

    // A page with one message ("项目不存在" …).
    static QByteArray message(const QString &title, const QString &text);
};

} // namespace vantrel::standin
