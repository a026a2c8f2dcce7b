#pragma once

#include "model/json.h"
#include "platform/events.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QObject;

namespace vantrel {

// How a write ended, as its caller sees it. Every caller handles each one
// (a `switch` without a default: the build refuses a caller that forgets
// one). The shared bars have been shown already (write_runner.h): a caller
// says only what the ending means for its own form, never a "失败" of its own.
enum class WriteEnding {
    // The backend answered that it carried it out.
    Done,
    // The backend read it and did not carry it out, or it never left this
    // machine: `status.message` says why. The form stays as typed.
    Refused,
    // Its answer was lost, and a fresh read found it carried out (or the
    // backend refused it in the words that mean the state is so already).
    Settled,
    // Its answer was lost, and a fresh read did not find it: it did not
    // arrive. The form stays as typed, to be sent again.
    NotArrived,
    // Its answer was lost, and nothing read since tells: still not known.
    // What it touched is being read again; a create looks before it is sent
    // again.
    StillUnknown,
};

// Whether the ending leaves the backend holding what was sent.
constexpr bool carriedOut(WriteEnding ending)
{
    return ending == WriteEnding::Done || ending == WriteEnding::Settled;
}

// The ending, with the answer's data when it was read (Done), and the
// call's status (the reason of a refusal).
template <class V> struct Written
{
    WriteEnding ending = WriteEnding::Refused;
    std::optional<V> value;
    CallStatus status;
};
// A write whose answer carries nothing the caller uses.
struct NoData
{
};
template <class V = NoData> using WriteDone = std::function<void(const Written<V> &written)>;

// One write of a service, declared once, at namespace scope in the
// service's source, beside the method that sends it:
//
//   const Write kCreateCat = Write::post("/combo/category/create", {Events::catChanged})
//                                .creates({"title"}, findCatByTitle);
//
// The declaration is the only way to send a write (BaseService::write): it
// names what the write touches (the events every screen that shows it reads
// again on), how a create is found in a fresh read, and what the screen
// shows of it itself. The runner (write_runner.h) does the rest for every
// write alike.
class Write
{
public:
    enum class Verb { Post, Delete, Get };

    // Reads again what a write of unknown outcome sent, in `sent`, and
    // answers whether the read answered and found it carried out.
    struct Looked
    {
        bool readOk = false;
        bool found = false;
    };
    using Look = std::function<void(const Json &sent, QObject *context, std::function<void(Looked)> answer)>;

    // An event the write touches, with the argument its listeners take,
    // made from what was sent (none when they take none).
    struct Touch
    {
        EventName event;
        std::function<QVariant(const Json &sent)> argument;
        Touch(EventName name) : event(name) {}
        Touch(EventName name, std::function<QVariant(const Json &sent)> arg) : event(name), argument(std::move(arg)) {}
    };

    // What the write shows while it runs, beside the shared wait.
    enum class Shows {
        // The shared wait ("停止等待" after a few seconds): the default.
        Wait,
        // A busy sign of the screen's own that a person sees (a disabled
        // button, a "删除中…" card), in place of the wait.
        OwnBusySign,
        // The change is on the screen before its answer (a drag, a tick, a
        // switch): no wait; an unknown outcome reads again, never puts back.
        ShownFirst,
        // A form that saves as the user types: no wait, and an unknown
        // outcome is told once, by the form.
        AsTyped,
    };

    static Write post(QString path, std::initializer_list<Touch> touches);
    static Write remove(QString path, std::initializer_list<Touch> touches);
    // A backend that changes state on a GET (a switch turned by its link):
    // a write all the same, with a DELETE's one repeat after a time-out.
    static Write get(QString path, std::initializer_list<Touch> touches);

    // A create: `identity` names the sent keys that identify what it makes
    // (a name, a title, a file name); `look` finds it in a fresh read. A
    // create of unknown outcome stays registered under that identity until a
    // read settles it, and a later send of the same identity looks first.
    Write creates(QStringList identity, Look look) const;
    // A change whose fresh read tells whether the backend holds it.
    Write checkedBy(Look look) const;
    Write shows(Shows shows) const;
    // Refusals of this path that mean the state is so already (texts of the
    // message, or codes): the ending is Settled, not Refused.
    Write alreadyDoneWhen(QStringList refusals) const;
    // A write with nothing to read again (a sign-in code, a sign-in): the
    // warning of an unknown outcome in its own words.
    Write unknownSays(QString text) const;
    // The title of the failure bar ("删除失败："), "失败：" by default.
    Write refusalTitled(QString title) const;
    // The body goes as JSON, not as a form.
    Write jsonBody() const;
    // The shared wait's words while it runs ("正在同步至子项目"); none
    // by default.
    Write waitSays(QString text) const;

    Verb verb() const { return _verb; }
    const QString &waitText() const { return _waitText; }
    const QString &path() const { return _path; }
    const QList<Touch> &touches() const { return _touches; }
    bool isCreate() const { return !_identity.isEmpty(); }
    const QStringList &identity() const { return _identity; }
    const Look &look() const { return _look; }
    Shows shown() const { return _shows; }
    const QStringList &alreadyDoneRefusals() const { return _alreadyDone; }
    const QString &unknownText() const { return _unknownText; }
    const QString &refusalTitle() const { return _refusalTitle; }
    bool json() const { return _json; }

    // Whether a refusal with this status means the state is so already.
    bool isAlreadyDone(const CallStatus &status) const;
    // The text that tells one create or one write from another of the same
    // path: the identity's values for a create, everything sent otherwise.
    QString keyOf(const Json &sent) const;

    // Every write the services declare, in the order they were declared.
    static const QList<const Write *> &declared();

private:
    Write(Verb verb, QString path, std::initializer_list<Touch> touches);

    Verb _verb;
    QString _path;
    QList<Touch> _touches;
    QStringList _identity;
    Look _look;
    Shows _shows = Shows::Wait;
    QStringList _alreadyDone;
    QString _waitText;
    QString _unknownText;
    QString _refusalTitle = QStringLiteral("失败：");
    bool _json = false;
};

// Declares a write for the whole run and answers it (`declared()` lists it).
// The services' declarations are made with it, at namespace scope:
//   const Write &kRename = declareWrite(Write::post("/project/rename", {Events::projectUpdated}));
const Write &declareWrite(Write write);

} // namespace vantrel
