#pragma once

#include "model/home_member.h"
#include "model/location.h"
#include "platform/controller.h"
#include "platform/registry.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// The studio's profile being edited and its home team members. Both forms
// of the editor and the avatar crop page hold it through `acquire`: it is
// registered while any of them holds it and goes with the last. The writes
// are declared in the services: the profile's save touches "photogUpdated"
// (the account is read again), the members' writes "homeMembersChanged",
// on which the members are read again; each write's `done` hears its
// ending.
class PhotogInfoController : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void(bool ok)>;
    using Ended = std::function<void(WriteEnding ending)>;

    explicit PhotogInfoController(QObject *parent = nullptr);
    ~PhotogInfoController() override;

    static PhotogInfoController *find();
    // A hold on the registered controller, registering one when none is.
    static std::shared_ptr<Lease<PhotogInfoController>> acquire();

    void onInit() override;

    // Profile values, seeded from the account record.
    QString nickname;
    std::optional<QString> intro;
    std::optional<QString> contactNum;
    std::optional<QString> address;
    std::optional<Location> location;
    std::optional<QString> redBookId;
    const std::optional<QString> &province() const { return _province; }
    const std::optional<QString> &city() const { return _city; }
    const QStringList &provinces() const { return _provinces; }
    const QStringList &cityOptions() const { return _cityOptions; }
    // Object keys of pictures put in this editor, and their bytes, which the
    // tiles show once the put answered the key.
    const std::optional<QString> &avatarKey() const { return _avatarKey; }
    const std::optional<QString> &qrCodeKey() const { return _qrCodeKey; }
    const QByteArray &avatarBytes() const { return _avatarBytes; }
    const QByteArray &qrCodeBytes() const { return _qrCodeBytes; }
    bool isChanged() const { return _changed; }

    void changeProvince(const QString &name, bool isInit = false);
    void changeCity(const QString &name);
    void setLocation(const Location &position);
    // Marks the profile changed and tells the views.
    void markChanged();

    // The position as saved: the chosen one, else the stored text as read
    // (kept even when it does not read as two numbers), else "".
    QString locationText() const;
    // POST "/photog/info/update" with every profile key. Once the backend
    // holds it (done, or found after a lost answer) the form is unchanged;
    // otherwise it keeps what was typed.
    void save(Ended done);

    // Puts the cropped avatar (JPEG bytes) or the compressed QR code file.
    // The loading dialog closes in every case; a failure shows "上传失败".
    void uploadAvatar(const QByteArray &jpeg, Finished done = {});
    // The crop page's bytes: put like `uploadAvatar`. When every form went
    // while the page was open, the new avatar is saved at once on the
    // profile as the account holds it, so the crop is not lost and no edit
    // of a closed form goes out with it.
    void takeCroppedAvatar(const QByteArray &jpeg, Finished done = {});
    // The forms showing this controller count themselves in and out.
    void formOpened() { ++_openForms; }
    void formClosed() { --_openForms; }
    void uploadQrCode(const QString &file, Finished done = {});

    // The members, index 0 the add entry (id 0).
    const QList<HomeMember> &members() const { return _members; }
    bool membersLoaded() const { return _membersLoaded; }
    // The last read of the members; a failed one leaves `members` as it was.
    const CallStatus &memberStatus() const { return _memberStatus; }
    void loadMemberList(std::function<void()> done = {});
    // The editor's map {"key", "name", "title", "intro"}.
    void saveMember(const QMap<QString, QString> &map, std::optional<qint64> id, Ended done = {});
    void removeMember(qint64 id, Ended done = {});
    // Equal indexes or one of them 0 sends nothing.
    void reorderMember(int from, int to, Ended done = {});

signals:
    void changed();
    // A read of the members failed; `changed` follows.
    void membersFailed(const CallStatus &status);

private:
    void _seedFromAccount();

    int _openForms = 0;
    std::optional<QString> _province;
    std::optional<QString> _city;
    QStringList _provinces;
    QStringList _cityOptions;
    std::optional<QString> _storedLocation;
    std::optional<QString> _avatarKey;
    std::optional<QString> _qrCodeKey;
    QByteArray _avatarBytes;
    QByteArray _qrCodeBytes;
    bool _changed = false;
    QList<HomeMember> _members;
    bool _membersLoaded = false;
    CallStatus _memberStatus = CallStatus::done();
    quint64 _memberGeneration = 0;
};

} // namespace vantrel
