#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace vantrel {

// Settings with built-in defaults (set at configure time, see build_config.h):
// where the backend, its WebSocket, its images and the cloud storage's region
// query live, and the FTP receiver's port and sign-in. Overridable at run
// time; nothing is read from the environment or a file.
//
// Addresses must be https (wss for the WebSocket); plain http (ws) is only
// accepted for loopback hosts (127.0.0.0/8, ::1, localhost). A setter that
// refuses a value answers false and keeps the current one.
class AppSettings : public QObject
{
    Q_OBJECT
public:
    enum class Key {
        ApiBaseUrl,
        WsUrl,
        CdnBaseUrl,
        RegionQueryHost,
        FtpPort,
        FtpUsername,
        FtpPassword,
    };
    Q_ENUM(Key)

    static AppSettings &shared();

    QString apiBaseUrl() const;
    QString wsUrl() const;
    QString cdnBaseUrl() const;
    QString regionQueryHost() const;
    int ftpPort() const;
    QString ftpUsername() const;
    QString ftpPassword() const;

    bool setApiBaseUrl(const QString &url);
    bool setWsUrl(const QString &url);
    bool setCdnBaseUrl(const QString &url);
    bool setRegionQueryHost(const QString &url);
    bool setFtpPort(int port);                          // 1 to 65535
    bool setFtpUsername(const QString &userName);       // not empty
    bool setFtpPassword(const QString &password);       // not empty

    // Back to the built-in defaults (tests call this in their tear-down).
    void resetToDefaults();

    // The address rule: https/wss anywhere, http/ws on loopback hosts only.
    static bool isAcceptableUrl(const QUrl &url, bool webSocket);
    static bool isLoopbackHost(const QString &host);

signals:
    void changed(vantrel::AppSettings::Key key);

private:
    AppSettings();
    QString _text(Key key) const;
    bool _set(Key key, const QString &value);

    QString _values[7];
};

} // namespace vantrel
