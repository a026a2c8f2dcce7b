#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace vantrel::standin {

class Clock;

// The text-message codes of the sign-in. A code is six digits, valid for
// five minutes and for one sign-in; requesting a new one replaces the old.
// There is no text-message gateway here: each code is handed to the sink,
// which prints "sign-in code for <number>: <code>" on standard output.
class SignInCodes
{
public:
    // A main-account code does not sign a staff member in, nor the reverse.
    enum class Kind { MainAccount, Staff };
    enum class Check { Valid, Wrong, Expired, Missing };

    static constexpr qint64 lifetimeMs = 5 * 60 * 1000;
    // Wrong tries after which a code is void, so that it cannot be guessed.
    static constexpr int maxWrongTries = 5;

    explicit SignInCodes(const Clock &clock);

    void setSink(std::function<void(const QString &line)> sink) { _sink = std::move(sink); }

    QString issue(Kind kind, const QString &prefix, const QString &mobileNum);
    // Checks a typed code. A valid code stays valid until `discard`: the
    // staff sign-in checks the same code twice.
    Check check(Kind kind, const QString &prefix, const QString &mobileNum, const QString &code);
    // Uses the code up once it has signed someone in.
    void discard(Kind kind, const QString &prefix, const QString &mobileNum);
    // The code issued last to the number, of either kind; empty when none.
    QString lastCode(const QString &mobileNum, const QString &prefix = QStringLiteral("86")) const;

private:
    struct Issued
    {
        QString code;
        qint64 expiresMs = 0;
        int wrongTries = 0;
    };
    static QString _keyOf(Kind kind, const QString &prefix, const QString &mobileNum);

    const Clock &_clock;
    std::function<void(const QString &)> _sink;
    QHash<QString, Issued> _issued;
    QHash<QString, QString> _lastByNumber;
};

} // namespace vantrel::standin
