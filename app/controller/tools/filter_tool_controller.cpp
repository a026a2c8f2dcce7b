/*
 * Feeds the shared extraction with names from a photo list given at construction, or from a text
 * file or chosen files imported later. onInit() passes the listed names on and, if a source folder
 * was given, sets it a moment later, which starts the scan. The base class's start() then asks
 * makePlan() to join the kept photos with the matches, and backendCall() for the way to report a
 * project's run.
 */
#include "controller/tools/filter_tool_controller.h"

#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/photo_draft.h"
#include "platform/key_value_store.h"
#include "platform/stored_keys.h"
#include "service/error_bar.h"
#include "service/project_service.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace vantrel {

FilterToolController::FilterToolController(QWidget *context, Inputs inputs, QObject *parent)
    : FilterBaseController(context, parent), _projectId(inputs.projectId), _projectTitle(std::move(inputs.projectTitle)),
      _givenSrcPath(std::move(inputs.srcPath))
{
    // Project photos win when both lists are given. Either one sets _hasPhotoList, which blocks
    // resetData().
    if (inputs.projectPhotos) {
        _hasPhotoList = _hasProjectPhotos = true;
        for (const PhotoDraft &photo : *inputs.projectPhotos)
            _photos.append({photo.originalName, photo.tags, photo.remark, {}, 0});
    } else if (inputs.localPhotos) {
        _hasPhotoList = true;
        for (const LocalPhotoPtr &photo : *inputs.localPhotos)
            if (photo)
                _photos.append({photo->name, photo->tags, photo->remark, {}, 0});
    }
    _desPath = std::move(inputs.desPath);
}

FilterToolController::~FilterToolController() = default;

void FilterToolController::onInit()
{
    QStringList names;
    for (const ExtractionPick &photo : std::as_const(_photos))
        names.append(photo.name);
    // A project's photos keep the order they came in; other names are sorted.
    if (!_hasProjectPhotos)
        std::sort(names.begin(), names.end());
    setNames(names);
    if (!_givenSrcPath.isEmpty())
        QTimer::singleShot(300, this, [this] {
            // The dialog may have been closed within the 300 ms. Both flags are set before
            // setSrcPath(), so its changed signal already shows them, and its scan starts at once
            // because the names are in.
            if (_status != idle)
                return;
            _needRemark = true;
            _needRemarkInTxt = true;
            setSrcPath(_givenSrcPath);
        });
}

void FilterToolController::onReady()
{
    KeyValueStore *store = KeyValueStore::shared();
    if (!_hasProjectPhotos && store && store->value(StoredKeys::hasShowFilterToolDialog) != true)
        QTimer::singleShot(500, this, [this] {
            // The mark is stored when the tips appear, not when they are planned, so a dialog gone
            // within the 500 ms leaves them for the next time.
            if (KeyValueStore *s = KeyValueStore::shared()) {
                s->setValue(StoredKeys::hasShowFilterToolDialog, true);
                s->save();
            }
            emit tipsWanted();
        });
    FilterBaseController::onReady();
}

std::optional<QString> FilterToolController::outputTitle() const
{
    if (!_projectId)
        return std::nullopt;
    return _projectTitle;
}

void FilterToolController::importTxt(const QString &file)
{
    if (_status != idle)
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ViewUtil::showInfoBar(context(), {}, QStringLiteral("无法读取文件"), InfoBarSeverity::error);
        return;
    }
    // A run of separators splits once: "A1, B2，\r\nC3" gives A1, B2 and C3 after trimming. In "A1,
    // ,B2" the space between the commas is left as a piece, and the loop drops it.
    static const QRegularExpression separators(QStringLiteral("[,，\\r\\n]+"));
    QStringList names;
    for (const QString &piece : QString::fromUtf8(in.readAll()).split(separators))
        if (const QString name = piece.trimmed(); !name.isEmpty())
            names.append(name);
    std::sort(names.begin(), names.end());
    setNames(names);
}

void FilterToolController::importFiles(const QStringList &files)
{
    if (_status != idle)
        return;
    QStringList names;
    for (const QString &file : files)
        if (const QString name = PickNames::fileName(file); !names.contains(name))
            names.append(name);
    std::sort(names.begin(), names.end());
    setNames(names);
}

void FilterToolController::resetData()
{
    if (_hasPhotoList)
        return;
    if (_status == running) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("分片正在进行中，请稍等"));
        return;
    }
    resetState();
}

ExtractionPlan FilterToolController::makePlan() const
{
    // Remarks count only when copying, type 2, while the text flag needs a photo list to draw on.
    // With both flags set and type 1, a listed selection is moved without remarks but keeps the
    // text flag.
    return PickExtraction::planTool(_photos, matchList(), _srcPath, outputRoot(), _needRemark && _filterType == 2,
                                    _filterType == 1, _needRemarkInTxt && _hasPhotoList);
}

FilterBaseController::BackendCall FilterToolController::backendCall() const
{
    // An empty function makes start() skip the backend; a project id without project photos is not
    // enough.
    if (!_projectId || !_hasProjectPhotos || _photos.isEmpty())
        return {};
    const qint64 id = *_projectId;
    // The write outlives the dialog; its ending is told to the run's end,
    // which knows whether the dialog is still there.
    return [id](std::function<void(WriteEnding, const CallStatus &)> done) {
        ProjectService().doFilter(id, nullptr, [done](const Written<NoData> &written) {
            done(written.ending, written.status);
        });
    };
}

} // namespace vantrel
