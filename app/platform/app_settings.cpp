/*
 * Keeps the settings as text in one array indexed by key, beside a table that gives each key its
 * kind and default. Setters go through _set, which checks the text against the kind, stores it and
 * emits changed; getters read the text back. The enum, the table and the array must keep the same
 * order and length. Defaults are stored as they come, without that check.
 */
#include "platform/app_settings.h"

#include "build_config.h"

#include <QDebug>
#include <QHostAddress>

namespace vantrel {

namespace {

enum class Kind { HttpUrl, WsUrl, Port, Text };

struct Definition
{
    AppSettings::Key key;
    const char *name;
    Kind kind;
    QString defaultValue;
};

// Every setting, its kind and its built-in default, declared once.
const Definition *definitions()
{
    static const Definition table[] = {
        {AppSettings::Key::ApiBaseUrl, "apiBaseUrl", Kind::HttpUrl, QString::fromUtf8(build::kApiBaseUrl)},
        {AppSettings::Key::WsUrl, "wsUrl", Kind::WsUrl, QString::fromUtf8(build::kWsUrl)},
        {AppSettings::Key::CdnBaseUrl, "cdnBaseUrl", Kind::HttpUrl, QString::fromUtf8(build::kCdnBaseUrl)},
        {AppSettings::Key::RegionQueryHost, "regionQueryHost", Kind::HttpUrl,
         QString::fromUtf8(build::kRegionQueryHost)},
        {AppSettings::Key::FtpPort, "ftpPort", Kind::Port, QString::number(build::kFtpPort)},
        {AppSettings::Key::FtpUsername, "ftpUsername", Kind::Text, QString::fromUtf8(build::kFtpUsername)},
        {AppSettings::Key::FtpPassword, "ftpPassword", Kind::Text, QString::fromUtf8(build::kFtpPassword)},
    };
    return table;
}

// Must equal the number of table rows; the static_assert in the constructor ties it to the array
// only.
constexpr int kCount = 7;

const Definition &definition(AppSettings::Key key) { return definitions()[int(key)]; }

bool acceptable(Kind kind, const QString &value)
{
    switch (kind) {
    case Kind::HttpUrl:
        // Strict parsing makes a malformed address invalid instead of repairing it, so
        // isAcceptableUrl refuses it.
        return AppSettings::isAcceptableUrl(QUrl(value, QUrl::StrictMode), false);
    case Kind::WsUrl:
        return AppSettings::isAcceptableUrl(QUrl(value, QUrl::StrictMode), true);
    case Kind::Port: {
        bool ok = false;
        const int port = value.toInt(&ok);
        // 65535 passes; 65536, 0 and text that is no number are refused.
        return ok && port >= 1 && port <= 65535;
    }
    case Kind::Text:
        return !value.isEmpty();
    }
    return false;
}

} // namespace

AppSettings::AppSettings()
{
    static_assert(sizeof(_values) / sizeof(_values[0]) == kCount);
    // Lookups use the key as the index, so a row out of place would give one setting another's
    // kind and default.
    for (int i = 0; i < kCount; ++i)
        Q_ASSERT(int(definitions()[i].key) == i);
    resetToDefaults();
}

AppSettings &AppSettings::shared()
{
    static AppSettings settings;
    return settings;
}

QString AppSettings::_text(Key key) const { return _values[int(key)]; }

bool AppSettings::_set(Key key, const QString &value)
{
    const Definition &def = definition(key);
    if (!acceptable(def.kind, value)) {
        // The value may be a password: name the setting only.
        qDebug().noquote() << "settings: refused the value given for" << def.name;
        return false;
    }
    // Setting the current value again succeeds without a signal.
    if (_values[int(key)] != value) {
        // Stored before the signal, so a slot that reads the setting gets the new value.
        _values[int(key)] = value;
        emit changed(key);
    }
    return true;
}

void AppSettings::resetToDefaults()
{
    for (int i = 0; i < kCount; ++i) {
        const Definition &def = definitions()[i];
        // Rows are reset one by one: a slot run for an early key may still read the old values of
        // later ones.
        if (_values[i] != def.defaultValue) {
            _values[i] = def.defaultValue;
            emit changed(def.key);
        }
    }
}

QString AppSettings::apiBaseUrl() const { return _text(Key::ApiBaseUrl); }
QString AppSettings::wsUrl() const { return _text(Key::WsUrl); }
QString AppSettings::cdnBaseUrl() const { return _text(Key::CdnBaseUrl); }
QString AppSettings::regionQueryHost() const { return _text(Key::RegionQueryHost); }
int AppSettings::ftpPort() const { return _text(Key::FtpPort).toInt(); }
QString AppSettings::ftpUsername() const { return _text(Key::FtpUsername); }
QString AppSettings::ftpPassword() const { return _text(Key::FtpPassword); }

bool AppSettings::setApiBaseUrl(const QString &url) { return _set(Key::ApiBaseUrl, url); }
bool AppSettings::setWsUrl(const QString &url) { return _set(Key::WsUrl, url); }
bool AppSettings::setCdnBaseUrl(const QString &url) { return _set(Key::CdnBaseUrl, url); }
bool AppSettings::setRegionQueryHost(const QString &url) { return _set(Key::RegionQueryHost, url); }
bool AppSettings::setFtpPort(int port) { return _set(Key::FtpPort, QString::number(port)); }
bool AppSettings::setFtpUsername(const QString &userName) { return _set(Key::FtpUsername, userName); }
bool AppSettings::setFtpPassword(const QString &password) { return _set(Key::FtpPassword, password); }

bool AppSettings::isLoopbackHost(const QString &host)
{
    QString name = host.toLower();
    // A fully qualified name may end in a dot: "localhost." is compared as "localhost".
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name == QLatin1String("localhost"))
        return true;
    // An IPv6 literal may come in brackets, which have to go before the address is parsed: "[::1]"
    // becomes "::1".
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    QHostAddress address;
    // Only a literal address counts: a name could resolve anywhere.
    if (!address.setAddress(name))
        return false;
    // IPv4, also when written as an IPv4-mapped IPv6 address.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return (ipv4 >> 24) == 127;
    return address.isLoopback();
}

bool AppSettings::isAcceptableUrl(const QUrl &url, bool webSocket)
{
    // A text such as "example" parses as a valid relative URL, so the host is checked too.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString secure = webSocket ? QStringLiteral("wss") : QStringLiteral("https");
    const QString plain = webSocket ? QStringLiteral("ws") : QStringLiteral("http");
    if (scheme == secure)
        return true;
    return scheme == plain && isLoopbackHost(url.host());
}

} // namespace vantrel
