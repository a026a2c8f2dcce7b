#pragma once

#include "controller/tools/pick/local_photo.h"
#include "controller/tools/pick/local_select_setting.h"
#include "widget/dialog_handle.h"
#include "widget/tag_remark_fields.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace vantrel {

class ReadFailedView;

// The pick tool's tags and remark of one photo: chips of the offered tags
// (a tag of the photo that is no longer offered is kept unseen) and a
// remark of at most 140 characters, as the pick settings allow. "完成"
// writes both into the shared record, tells the pick tool's views and shows
// "已保存" on the screen that opened the dialog. Until the pick settings
// are read "完成" waits; a failed read shows the failed state with
// "重新加载" in place of the chips and the remark.
class PhotoRemarkDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRemarkLength = TagRemarkFields::kRemarkLength;

    PhotoRemarkDialog(LocalPhotoPtr photo, QWidget *context, bool fromSelected = false, QWidget *parent = nullptr);

    static DialogHandle open(QWidget *context, const LocalPhotoPtr &photo, bool fromSelected = false);

    const QStringList &selectedTags() const { return _selectedTags; }
    QPlainTextEdit *remarkBox() const { return _fields->remarkBox(); }
    ReadFailedView *failedView() const { return _failed; }
    QPushButton *saveButton() const { return _done; }
    void checkTag(const QString &tag);
    void save();

signals:
    void finished(bool saved);

private:
    void _load();
    void _show();

    LocalPhotoPtr _photo;
    QPointer<QWidget> _context;
    bool _fromSelected = false;
    LocalSelectSetting _setting;
    QStringList _selectedTags;
    QLabel *_preview = nullptr;
    TagRemarkFields *_fields = nullptr;
    ReadFailedView *_failed = nullptr;
    QPushButton *_done = nullptr;
};

} // namespace vantrel
