#pragma once

#include "controller/photo/photo_tab_controller.h"
#include "model/selected_project_setting_tag.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace vantrel {

// The picks tab of one open project: every pick read in one request, the
// tally of their tags, the tag filter, and the writes on the selection
// (must-pick, cover) and the tool bar's exports. photos() holds the picks
// shown (all, or those carrying the tag); allPicks() every pick.
// Registered under "id-" + project id.
class SelectedController : public PhotoTabController
{
    Q_OBJECT
public:
    // All picks come in one request of at most this many.
    static constexpr int kPickLimit = 9999;
    // The tag that filters nothing.
    static QString allTag() { return QStringLiteral("全部"); }
    // "已保存" follows the closed loading dialog after this long.
    static constexpr int kSavedBarDelayMs = 200;

    enum class Tool { exportTxt, exportExcel, extract };

    explicit SelectedController(qint64 pid, QObject *parent = nullptr);
    ~SelectedController() override;

    static SelectedController *find(qint64 pid);

    void onInit() override;

    const PhotoRecords &allPicks() const { return _all; }
    const QList<SelectedProjectSettingTag> &tagCounts() const { return _tagCounts; }
    const QString &currentTag() const { return _currentTag; }
    // The count the viewer pages up to.
    qint64 totalCount() const;

    // Each tag on the picks with the number of picks carrying it, in order of
    // first appearance; a tag named twice on one pick counts twice.
    static QList<SelectedProjectSettingTag> tally(const PhotoRecords &picks);
    // The picks carrying the tag ("全部": all), in order, each once.
    static PhotoRecords filter(const PhotoRecords &picks, const QString &tag);

    void changeTag(const QString &name);

    bool isAllLocked() const;
    void lockPhotos();
    void unLockPhotos();
    void setCover() { PhotoTabController::setCover(PermissionKeys::manageDraft); }

    // The tool bar's checks in order (permission "filterPhoto", status at most
    // 2, no picks counted); answers whether the tool may run, after showing
    // the refusal.
    bool checkTool(Tool tool) const;
    // Asks for a place and writes the shown picks there; the loading dialog
    // and "已保存" go to `context`, and nothing is shown once it has gone or is hidden.
    void exportExcel(QWidget *context);
    void exportTxt(QWidget *context);

signals:
    // The tally or the tag filter changed.
    void tagsChanged();

protected:
    void fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done) override;
    void fetchOne(qint64 id, QObject *context, Done<PhotoRecordPtr> done) override;

private:
    void _lock(bool lock);
    void _export(QWidget *context, bool excel);

    PhotoRecords _all;
    QList<SelectedProjectSettingTag> _tagCounts;
    QString _currentTag = allTag();
};

} // namespace vantrel
