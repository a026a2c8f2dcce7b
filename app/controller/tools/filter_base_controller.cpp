/*
 * Looks up a list of photo names in a source folder on a worker, then starts an extraction of what
 * was found and follows it to its end. The derived class hands in the names through setNames() and
 * supplies the plan and the backend call. Once names and source folder are both there, match()
 * fills the match list that start() needs. The change methods act in idle only, start() moves the
 * status to running, and the end of the run to finished. Scans carry a generation number, and a
 * result whose number is no longer current is dropped.
 */
#include "controller/tools/filter_base_controller.h"

#include "model/json_reader.h"
#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/file_opener.h"
#include "platform/key_value_store.h"
#include "platform/platform_services.h"
#include "platform/stored_keys.h"
#include "utils/common_util.h"
#include "utils/file_util.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

FilterBaseController::FilterBaseController(QWidget *context, QObject *parent) : Controller(parent), _context(context) {}

FilterBaseController::~FilterBaseController() = default;

void FilterBaseController::onReady()
{
    if (KeyValueStore *store = KeyValueStore::shared()) {
        const auto value = store->value(StoredKeys::filterToolDesType);
        // A stored 1 selects JPG; another number, say 7, falls back to 2, RAW.
        _desType = JsonReader::wholeNumber(value) == 1 ? 1 : 2;
    }
    emit changed();
}

// Raising the generation makes the answer of a scan still in the worker count for nothing. A run
// goes on, and _finishRun() leaves the status closed because it is no longer running.
void FilterBaseController::onClose()
{
    _status = closed;
    ++_scanGeneration;
}

QString FilterBaseController::srcFolderName() const
{
    return PickNames::fileName(_srcPath);
}

QString FilterBaseController::outputRoot() const
{
    return PickNames::outputRoot(_desPath, outputTitle());
}

void FilterBaseController::selectSrcPath()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (_status != idle || !dialogs)
        return;
    dialogs->openFolder(QStringLiteral("选择底片所在文件夹"), {}, this, [this](const QString &path) {
        // Asked again here, as a run can have begun while the dialog was open. An empty path
        // leaves the folder as it was.
        if (!path.isEmpty() && _status == idle)
            setSrcPath(path);
    });
}

void FilterBaseController::setSrcPath(const QString &path)
{
    _srcPath = QDir::cleanPath(path);
    // The first source folder doubles as destination, while one already set is kept. This must
    // come before match(), which hands outputRoot() to the scan.
    if (_desPath.isEmpty())
        _desPath = _srcPath;
    emit changed();
    if (!_nameList.isEmpty())
        match();
}

void FilterBaseController::selectDesPath()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (_status != idle || !dialogs)
        return;
    dialogs->openFolder(QStringLiteral("分片保存位置"), _desPath, this, [this](const QString &path) {
        if (!path.isEmpty() && _status == idle)
            setDesPath(path);
    });
}

void FilterBaseController::setDesPath(const QString &path)
{
    _desPath = QDir::cleanPath(path);
    emit changed();
}

void FilterBaseController::changeDesType(int value)
{
    if (_status != idle)
        return;
    _desType = value == 1 ? 1 : 2;
    emit changed();
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::filterToolDesType, _desType);
        store->save();
    }
    // The kind is part of the scan options, so the old matches no longer hold and the names are
    // looked up again. changeFilterType() needs no such step, as moving or copying does not enter
    // the scan.
    if (!_nameList.isEmpty() && !_srcPath.isEmpty())
        match();
}

void FilterBaseController::changeFilterType(int value)
{
    if (_status != idle)
        return;
    _filterType = value == 1 ? 1 : 2;
    emit changed();
}

void FilterBaseController::changeNeedRemark(bool value)
{
    if (_status != idle)
        return;
    _needRemark = value;
    emit changed();
}

void FilterBaseController::changeNeedRemarkInTxt(bool value)
{
    if (_status != idle)
        return;
    _needRemarkInTxt = value;
    emit changed();
}

void FilterBaseController::setNames(QStringList names)
{
    _nameList = std::move(names);
    emit changed();
    // An empty list goes through match() too, so that the matches of the previous names do not
    // stay.
    if (!_srcPath.isEmpty())
        match();
}

// Forgets the results and outdates a scan under way, whose answer would otherwise fill the cleared
// lists again. Names and folders stay.
void FilterBaseController::clearScan()
{
    ++_scanGeneration;
    _scanning = false;
    _matchList.clear();
    _unmatched.clear();
    _unmatchedText.clear();
}

// Sets the status to idle whatever it was, so the caller must first rule out a run under way.
void FilterBaseController::resetState()
{
    clearScan();
    _nameList.clear();
    _srcPath.clear();
    _desPath.clear();
    _desType = 2;
    _filterType = 2;
    _needRemark = false;
    _needRemarkInTxt = false;
    _status = idle;
    _doneCount = 0;
    _total = 0;
    _failures.clear();
    _notes.clear();
    _backendError.clear();
    emit changed();
}

void FilterBaseController::match()
{
    if (_srcPath.isEmpty() || _status != idle)
        return;
    clearScan();
    _scanning = true;
    const int generation = ++_scanGeneration;
    LibraryScanOptions options;
    options.srcPath = _srcPath;
    options.names = _nameList;
    options.desType = _desType;
    options.group = groupRules();
    options.outputRoot = outputRoot();
    auto loading = std::make_shared<DialogHandle>(ViewUtil::showLoading(QStringLiteral("正在从 ") + _srcPath
                                                                        + QStringLiteral(" 中加载图片...")));
    const auto shown = [this, generation, loading](const LibraryScan &scan) {
        // Closed before the generation check: a superseded scan has a loading dialog of its own,
        // which would stay open if the handler returned first.
        ViewUtil::hideLoading(*loading);
        if (generation != _scanGeneration)
            return;
        _scanning = false;
        _matchList = scan.matches;
        _unmatched = scan.unmatched;
        _unmatchedText = _unmatched.join(QLatin1Char('\n'));
        emit changed();
    };
    BackgroundWork::whenReady(this, BackgroundWork::runFiles([options] { return PickExtraction::scan(options); }), shown);
    emit changed();
}

bool FilterBaseController::start()
{
    const auto warn = [this](const QString &text) {
        ViewUtil::showInfoBar(_context, {}, text, InfoBarSeverity::warning);
        return false;
    };
    if (_status != idle)
        return false;
    if (_nameList.isEmpty())
        return warn(QStringLiteral("没有待分片的文件"));
    if (_srcPath.isEmpty())
        return warn(QStringLiteral("请选择需要分片的文件夹"));
    if (_scanning || _matchList.isEmpty())
        return warn(QStringLiteral("没有需要分片的文件"));
    if (_desPath.isEmpty())
        return warn(QStringLiteral("请选择分片保存的位置"));
    // Type 1 moves the files, which is refused for a source on a network share; type 2 copies them
    // and passes.
    if (CommonUtil::isNetworkPath(_srcPath) && _filterType == 1) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("共享文件夹不支持移动，请选择「复制」分片方式"));
        return false;
    }
    const ExtractionPlan plan = makePlan();
    _status = running;
    _doneCount = 0;
    _total = int(plan.tasks.size());
    _failures.clear();
    _notes.clear();
    _backendError.clear();
    emit changed();
    ExtractionRun *run = ExtractionRun::start(plan, _layer);
    _run = run;
    connect(run, &ExtractionRun::progress, this, [this](int done, int) {
        _doneCount = done;
        emit changed();
    });
    // The end is handled with the run as context, so it comes also when
    // this controller and its dialog are gone.
    QPointer<FilterBaseController> self = this;
    // Fetched now, because the handler below may run when this controller is gone and its virtual
    // methods can no longer be called.
    const BackendCall tell = backendCall();
    connect(run, &ExtractionRun::finished, run, [self, run, tell] {
        const ExtractionReport report = run->report();
        if (self)
            self->_finishRun(report);
        // With the dialog gone, what went wrong is told on the page on view.
        const QString outcome = self ? QString() : runOutcomeText(report);
        // The backend is told only of a run that was not cancelled and got at least one file done.
        // With 0 done and 5 failures it ends here, with a bar if the dialog is gone.
        if (report.cancelled || report.done == 0 || !tell) {
            if (!outcome.isEmpty())
                ViewUtil::showGlobalInfoBar(outcome, report.failures.value(0, report.notes.value(0)));
            return;
        }
        // The write has told its own failures by the time it answers.
        tell([self, outcome, first = report.failures.value(0, report.notes.value(0))](WriteEnding ending,
                                                                                      const CallStatus &status) {
            if (self)
                self->_told(ending, status);
            else if (carriedOut(ending) && !outcome.isEmpty())
                ViewUtil::showGlobalInfoBar(outcome, first);
        });
    });
    return true;
}

// Failures outrank notes. 0 done with 3 failures reads as a failed run, 8 done with 2 failures
// gives both counts, and 10 done with 1 note and no failure reads as completed with 1 item not
// done as asked.
QString FilterBaseController::runOutcomeText(const ExtractionReport &report)
{
    if (report.done == 0 && !report.failures.isEmpty())
        return QStringLiteral("分片失败，%1个文件未能分片").arg(report.failures.size());
    // Never "完成" for a run with failures; the counts of both either way.
    if (!report.failures.isEmpty())
        return QStringLiteral("已分片%1个文件，%2个文件未能分片").arg(report.done).arg(report.failures.size());
    if (!report.notes.isEmpty())
        return QStringLiteral("已完成分片%1个文件，%2项未按要求完成").arg(report.done).arg(report.notes.size());
    return {};
}

void FilterBaseController::_finishRun(const ExtractionReport &report)
{
    _doneCount = report.done;
    _failures = report.failures;
    _notes = report.notes;
    if (_status == running)
        _status = finished;
    emit changed();
}

// A refused or undelivered write leaves a text even when its status has no message, so a non-empty
// _backendError marks it. The other endings leave the field as start() cleared it.
void FilterBaseController::_told(WriteEnding ending, const CallStatus &status)
{
    switch (ending) {
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
        // The summary keeps what the bar told.
        _backendError = status.message.isEmpty() ? QStringLiteral("系统繁忙") : status.message;
        break;
    case WriteEnding::Done:
    case WriteEnding::Settled:
    case WriteEnding::StillUnknown:
        break;
    }
    emit changed();
}

FileFailure FilterBaseController::exportUnmatched(const QString &path) const
{
    if (path.isEmpty())
        return FileFailure::badName;
    return FileUtil::saveBytes(path, _unmatchedText.toUtf8());
}

void FilterBaseController::openOutput() const
{
    FileOpener *opener = platform::fileOpener();
    // A run that wrote nothing leaves no folder to look at.
    if (_desPath.isEmpty() || !opener || (_status == finished && !wroteAny()))
        return;
    opener->openPath(outputRoot());
}

} // namespace vantrel
