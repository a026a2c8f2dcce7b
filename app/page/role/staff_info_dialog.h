#pragma once

#include "model/staff.h"
#include "widget/dialog_handle.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace vantrel {

class Storage;

// "账号信息": the signed-in staff member's avatar, name, number, roles and
// the studio they belong to. Only the avatar can change: picked, put into
// cloud storage as it is and saved as the member's avatar; it shows once the
// save succeeded and the account was read again.
class StaffInfoDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxAvatarKb = 1024;

    explicit StaffInfoDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context);

    // "image/avatar/staff/<sid>-<ms>.<extension as written>".
    static QString avatarKey(qint64 sid, qint64 ms, const QString &path);
    // Whether a file of this size is refused ("头像不能超过1M").
    static bool tooLarge(qint64 bytes) { return bytes / 1000 >= kMaxAvatarKb; }

    // The avatar button's click: picks a file, then uploads it.
    void pickAvatar();
    void uploadAvatar(const QString &path, const Staff &staff);
    // Tests point the storage at the stand-in.
    static void setStorageSetup(std::function<void(Storage &)> setup);

private:
    void _rebuild();

    DialogHandle _handle;
    QVBoxLayout *_rows = nullptr;
    QWidget *_content = nullptr;
};

} // namespace vantrel
