#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class CustomCachedNetworkImage;
class PhotoDetailsRow;
class ProjectPhoto;
class PhotoDraft;

// The file details of one photo, 240 wide, scrolling: the heading "文件详情"
// with its close button, a preview, the file's name, pixel size, byte size
// and upload time, and for a picked draft who picked it, when, its tags and
// its remark. The viewer and the on-site galleries share it.
class PhotoDetailsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kPreviewWidth = 120;

    explicit PhotoDetailsPanel(QWidget *parent = nullptr);
    ~PhotoDetailsPanel() override;

    // `draft` is the same photo as a draft record (drafts and picks), or
    // nullptr. `showUploadTime` is off for the picks; `picksKind` shows the
    // pick section whatever the draft's status.
    void setPhoto(const ProjectPhoto *photo, const PhotoDraft *draft, bool showUploadTime, bool picksKind);

signals:
    void closeRequested();

private:
    void _showPreview(const QString &url);
    void _showTags(const QStringList &tags);

    // Made once; a photo's details are set in place, and only the preview
    // (when the address changes) and the tag chips (when the tags do) are
    // made again.
    QWidget *_body;
    QVBoxLayout *_preview;
    QPointer<CustomCachedNetworkImage> _previewImage;
    QString _previewUrl;
    PhotoDetailsRow *_name;
    PhotoDetailsRow *_pixels;
    PhotoDetailsRow *_bytes;
    PhotoDetailsRow *_uploaded;
    QWidget *_pick;
    PhotoDetailsRow *_picker;
    PhotoDetailsRow *_picked;
    QWidget *_tags;
    QWidget *_chips;
    QStringList _shownTags;
    QWidget *_remarkPart;
    QLabel *_remark;
};

} // namespace vantrel
