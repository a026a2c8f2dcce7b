/*
 * Builds the declarations of writes and keeps them in one table for the whole run. A declaration
 * starts with post, remove or get, passes through chained modifiers that each return an altered
 * copy, and ends in declareWrite, which stores it and answers a lasting reference. Later, keyOf
 * and isAlreadyDone interpret sent forms and refusals by what was declared.
 */
#include "service/write.h"

#include <deque>

namespace vantrel {

namespace {

// The declarations live for the whole run, where `declareWrite` put them.
struct WriteTable
{
    // A deque, because push_back leaves references to its elements valid; a vector would move them
    // as it grows and break `index` and the references handed out.
    std::deque<Write> writes;
    QList<const Write *> index;
};

WriteTable &writeTable()
{
    // Built on first use, since declarations in several source files run during static
    // initialisation, whose order across files is not fixed.
    static WriteTable table;
    return table;
}

QString valueText(const Json &value)
{
    // Strings go in without JSON quotes, so "5" and 5 give the same text. For the rest, invalid
    // UTF-8 is replaced instead of making dump throw.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

Write::Write(Verb verb, QString path, std::initializer_list<Touch> touches)
    : _verb(verb), _path(std::move(path)), _touches(touches)
{
}

Write Write::post(QString path, std::initializer_list<Touch> touches)
{
    return Write(Verb::Post, std::move(path), touches);
}

Write Write::remove(QString path, std::initializer_list<Touch> touches)
{
    return Write(Verb::Delete, std::move(path), touches);
}

Write Write::waitSays(QString text) const
{
    Write write = *this;
    write._waitText = std::move(text);
    return write;
}

Write Write::get(QString path, std::initializer_list<Touch> touches)
{
    return Write(Verb::Get, std::move(path), touches);
}

Write Write::creates(QStringList identity, Look look) const
{
    // An empty identity would leave isCreate() false, and the write would be treated as a change.
    Write write = *this;
    write._identity = std::move(identity);
    write._look = std::move(look);
    return write;
}

Write Write::checkedBy(Look look) const
{
    Write write = *this;
    write._look = std::move(look);
    return write;
}

Write Write::shows(Shows shows) const
{
    Write write = *this;
    write._shows = shows;
    return write;
}

Write Write::alreadyDoneWhen(QStringList refusals) const
{
    Write write = *this;
    write._alreadyDone = std::move(refusals);
    return write;
}

Write Write::unknownSays(QString text) const
{
    Write write = *this;
    write._unknownText = std::move(text);
    return write;
}

Write Write::refusalTitled(QString title) const
{
    Write write = *this;
    write._refusalTitle = std::move(title);
    return write;
}

Write Write::jsonBody() const
{
    Write write = *this;
    write._json = true;
    return write;
}

bool Write::isAlreadyDone(const CallStatus &status) const
{
    if (status.outcome != CallOutcome::Refused)
        return false;
    // A refusal must equal the code exactly but need only occur within the message.
    for (const QString &refusal : _alreadyDone)
        if (refusal == status.code || (!status.message.isEmpty() && status.message.contains(refusal)))
            return true;
    return false;
}

QString Write::keyOf(const Json &sent) const
{
    QString key = _path;
    // A change is told apart by everything sent, as in "/staff/delete|{"sid":7}".
    if (!isCreate()) {
        key += QLatin1Char('|') + valueText(sent);
        return key;
    }
    // A missing key still adds its "|", so the values after it keep their place.
    for (const QString &name : _identity) {
        key += QLatin1Char('|');
        const auto found = sent.is_object() ? sent.find(name.toStdString()) : sent.end();
        if (found != sent.end())
            key += valueText(*found);
    }
    return key;
}

const QList<const Write *> &Write::declared()
{
    return writeTable().index;
}

const Write &declareWrite(Write write)
{
    WriteTable &table = writeTable();
    table.writes.push_back(std::move(write));
    // The pointer must be to the stored element, as the parameter ends with this call.
    table.index.append(&table.writes.back());
    return table.writes.back();
}

} // namespace vantrel
