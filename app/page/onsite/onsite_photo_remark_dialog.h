#pragma once

#include "controller/onsite/project_local_select_controller.h"
#include "widget/dialog_handle.h"
#include "widget/tag_remark_fields.h"

#include <QPointer>

namespace vantrel {

// The tags and remark of one draft during on-site picking: chips of the
// project's tags in their order, each within its limit of picked photos as
// the backend counted them, and a remark of at most 140 characters. "完成"
// saves both, picks a photo that was not picked once it has either, and
// brings the on-site page up to date.
class OnsitePhotoRemarkDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRemarkLength = TagRemarkFields::kRemarkLength;

    // `fromPicked`: opened by the picked gallery, whose photos are copies of
    // those of the on-site page.
    OnsitePhotoRemarkDialog(OnsitePhoto photo, Project project, QWidget *opener, bool fromPicked,
                            QWidget *parent = nullptr);

    static DialogHandle open(QWidget *opener, const OnsitePhoto &photo, const Project &project, bool fromPicked);

    const QStringList &selectedTags() const { return _selected; }
    QPlainTextEdit *remarkBox() const { return _fields->remarkBox(); }
    QWidget *tagsPart() const { return _fields->tagsPart(); }
    QWidget *remarkPart() const { return _fields->remarkPart(); }
    void checkTag(const QString &name);
    void save();

signals:
    void finished(bool saved);

private:
    void _showChips();
    void _saved();

    OnsitePhoto _photo;
    Project _project;
    QPointer<QWidget> _opener;
    bool _fromPicked;
    QStringList _selected;
    TagRemarkFields *_fields = nullptr;
};

} // namespace vantrel
