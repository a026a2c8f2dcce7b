/*
 * Issues six-digit sign-in codes and checks typed ones against them, all in memory. Issuing stores
 * a code under its kind, prefix and number, replacing the earlier one, and hands a line to the
 * sink. Checking looks that entry up and drops it once it has expired or met too many wrong tries;
 * a match leaves it in place until it is discarded.
 */
#include "sign_in_codes.h"

#include "clock.h"

#include <QRandomGenerator>

#include <cstdio>

namespace vantrel::standin {

namespace {

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed at once, so that a program reading the output through a pipe sees the code without
    // delay.
    std::fflush(stdout);
}

QString numberKey(const QString &prefix, const QString &mobileNum)
{
    return prefix + QLatin1Char(' ') + mobileNum;
}

} // namespace

SignInCodes::SignInCodes(const Clock &clock)
    : _clock(clock), _sink(printLine)
{
}

QString SignInCodes::_keyOf(Kind kind, const QString &prefix, const QString &mobileNum)
{
    // The kind leads the key, so one number can hold both codes side by side, under "staff 86 138"
    // and "main 86 138".
    return (kind == Kind::Staff ? QStringLiteral("staff ") : QStringLiteral("main ")) + numberKey(prefix, mobileNum);
}

QString SignInCodes::issue(Kind kind, const QString &prefix, const QString &mobileNum)
{
    // Zero padding keeps the length at six: a draw of 42 becomes "000042".
    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    _issued.insert(_keyOf(kind, prefix, mobileNum), {code, _clock.nowMs() + lifetimeMs, 0});
    _lastByNumber.insert(numberKey(prefix, mobileNum), code);
    // Numbers of mainland China are shown as typed; others with their prefix.
    const QString shown =
        prefix == QLatin1String("86") ? mobileNum : QStringLiteral("+%1 %2").arg(prefix, mobileNum);
    if (_sink)
        _sink(QStringLiteral("sign-in code for %1: %2").arg(shown, code));
    return code;
}

SignInCodes::Check SignInCodes::check(Kind kind, const QString &prefix, const QString &mobileNum,
                                      const QString &code)
{
    const auto it = _issued.find(_keyOf(kind, prefix, mobileNum));
    if (it == _issued.end())
        return Check::Missing;
    if (_clock.nowMs() >= it->expiresMs) {
        _issued.erase(it);
        return Check::Expired;
    }
    if (it->code != code) {
        // Counted before the comparison: the fifth miss erases the entry but still answers Wrong,
        // and the next check answers Missing.
        if (++it->wrongTries >= maxWrongTries)
            _issued.erase(it);
        return Check::Wrong;
    }
    return Check::Valid;
}

void SignInCodes::discard(Kind kind, const QString &prefix, const QString &mobileNum)
{
    _issued.remove(_keyOf(kind, prefix, mobileNum));
}

QString SignInCodes::lastCode(const QString &mobileNum, const QString &prefix) const
{
    return _lastByNumber.value(numberKey(prefix, mobileNum));
}

} // namespace vantrel::standin
