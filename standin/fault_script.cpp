/*
 * Keeps a queue of scripted faults for each path and hands them out as requests come. Only the
 * first entry of a queue is at work: it counts down the requests it lets through, then those it
 * strikes, and then makes way for the next. A script is read in two passes, first parsing all rows
 * into a list and then queueing them, so a bad row leaves the queues as they were.
 */
#include "fault_script.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace vantrel::standin {

void FaultScript::add(const QString &path, const Fault &fault, int times)
{
    if (times > 0)
        _byPath[path].append({fault, times});
}

// The count starts when this entry reaches the front of its queue: after a fault added for 2
// requests, one added here with n = 3 strikes the fifth request.
void FaultScript::addAt(const QString &path, const Fault &fault, int n)
{
    if (n > 0)
        _byPath[path].append({fault, 1, n - 1});
}

std::optional<Fault> FaultScript::take(const QString &path)
{
    auto it = _byPath.find(path);
    if (it == _byPath.end() || it->isEmpty())
        return std::nullopt;
    Entry &entry = it->first();
    if (entry.skip > 0) {
        --entry.skip;
        return std::nullopt;
    }
    // Copied out, because removing the entry below ends what the reference points to.
    const Fault fault = entry.fault;
    if (--entry.remaining <= 0)
        it->removeFirst();
    // Drops the emptied queue, so the hash holds only paths with faults left.
    if (it->isEmpty())
        _byPath.erase(it);
    return fault;
}

namespace {

// One line's fault, or the reason it cannot be read.
std::optional<Fault> scriptedFault(const QString &kind, const QStringList &arguments, QString *error)
{
    // value(0) gives an empty string when there is no argument, so the conversion fails instead of
    // reading past the list.
    const auto number = [&](int low, int high) -> std::optional<int> {
        bool ok = false;
        const int n = arguments.value(0).toInt(&ok);
        if (arguments.size() != 1 || !ok || n < low || n > high) {
            *error = QStringLiteral("\"%1\" needs one number from %2 to %3").arg(kind).arg(low).arg(high);
            return std::nullopt;
        }
        return n;
    };
    const auto bare = [&](Fault fault) -> std::optional<Fault> {
        if (!arguments.isEmpty()) {
            *error = QStringLiteral("\"%1\" takes no argument").arg(kind);
            return std::nullopt;
        }
        return fault;
    };
    if (kind == QLatin1String("status")) {
        const auto status = number(100, 999);
        return status ? std::optional<Fault>(Fault::httpStatus(*status)) : std::nullopt;
    }
    if (kind == QLatin1String("delay")) {
        const auto ms = number(1, 600000);
        return ms ? std::optional<Fault>(Fault::delay(*ms)) : std::nullopt;
    }
    if (kind == QLatin1String("code")) {
        if (arguments.isEmpty()) {
            *error = QStringLiteral("\"code\" needs the answer code, e.g. code 9999");
            return std::nullopt;
        }
        // For "code 9999 try later" the message is "try later"; without one, bodyCode fills in its
        // default.
        return Fault::bodyCode(arguments.first(), arguments.mid(1).join(QLatin1Char(' ')));
    }
    if (kind == QLatin1String("data")) {
        // The row was split at blanks, so a run of blanks inside a JSON string shrinks to one, and
        // a word that reads as an option, such as applied, has already been taken out.
        const QByteArray json = arguments.join(QLatin1Char(' ')).toUtf8();
        if (nlohmann::ordered_json::parse(json.toStdString(), nullptr, false).is_discarded()) {
            *error = QStringLiteral("\"data\" needs a JSON value");
            return std::nullopt;
        }
        return Fault::successWith(json);
    }
    if (kind == QLatin1String("silence"))
        return bare(Fault::silence());
    if (kind == QLatin1String("close"))
        return bare(Fault::closeConnection());
    if (kind == QLatin1String("close-after-reading"))
        return bare(Fault::closeAfterReading());
    if (kind == QLatin1String("not-json"))
        return bare(Fault::notJson());
    if (kind == QLatin1String("lost"))
        return bare(Fault::lostAnswer());
    *error = QStringLiteral("unknown fault \"%1\"").arg(kind);
    return std::nullopt;
}

} // namespace

// error must point to a string: a bad row writes to it unchecked, while success leaves it alone.
bool FaultScript::addScript(const QString &text, QString *error)
{
    struct Line
    {
        QString path;
        Fault fault;
        int times = 1;
        int at = 0;
    };
    QList<Line> lines;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The cut is made at the first "#" wherever it stands, so neither a message nor JSON data
        // can contain one.
        const QString row = rows.at(i).section(QLatin1Char('#'), 0, 0).trimmed();
        if (row.isEmpty())
            continue;
        // Blank and comment rows count too, so the number matches the line in the text.
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        QStringList words = row.split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 2 || !words.first().startsWith(QLatin1Char('/')))
            return fail(QStringLiteral("expected a path from \"/\" and a fault"));
        Line line{words.takeFirst(), {}, 1, 0};
        const QString kind = words.takeFirst();
        bool applied = false;
        QStringList arguments;
        // Options may stand anywhere after the kind; the other words are its arguments. "/up
        // status 503 times=2 at=3" lets two requests through and answers the third and fourth with
        // 503.
        for (const QString &word : std::as_const(words)) {
            bool ok = true;
            if (word == QLatin1String("applied"))
                applied = true;
            else if (word == QLatin1String("times=always"))
                line.times = std::numeric_limits<int>::max();
            else if (word.startsWith(QLatin1String("times=")))
                line.times = word.mid(6).toInt(&ok);
            else if (word.startsWith(QLatin1String("at=")))
                line.at = word.mid(3).toInt(&ok);
            else
                arguments << word;
            // Checked after each word, so the message names the option just read. A word that is
            // no number clears ok; at=0 passes and means the same as no at.
            if (!ok || line.times < 1 || line.at < 0)
                return fail(QStringLiteral("\"%1\" needs a count from 1").arg(word.section(QLatin1Char('='), 0, 0)));
        }
        QString why;
        const auto fault = scriptedFault(kind, arguments, &why);
        if (!fault)
            return fail(why);
        line.fault = applied ? Fault::afterApplying(*fault) : *fault;
        lines << line;
    }
    for (const Line &line : std::as_const(lines)) {
        // at counts from 1 and skip from 0, so at=3 lets 2 requests through. The entry is built
        // here because addAt would fix its count at 1.
        if (line.at > 0)
            _byPath[line.path].append({line.fault, line.times, line.at - 1});
        else
            add(line.path, line.fault, line.times);
    }
    return true;
}

int FaultScript::pending(const QString &path) const
{
    int total = 0;
    // times=always stores the largest int, so a plain sum could overflow; the room left is
    // compared first and the total stays at that maximum. Requests let through are not counted.
    for (const Entry &entry : _byPath.value(path))
        total = entry.remaining > std::numeric_limits<int>::max() - total ? std::numeric_limits<int>::max()
                                                                           : total + entry.remaining;
    return total;
}

} // namespace vantrel::standin
