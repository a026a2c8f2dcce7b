#pragma once

#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"
#include "utils/file/pick_extraction.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

class FileLayer;

// What the extraction dialogs share: the library and destination folders,
// the file kind and way, the scan of the library in a worker and the run.
// A run belongs to no screen: closing the dialog leaves it going, and it
// still tells the backend when it ends.
class FilterBaseController : public Controller
{
    Q_OBJECT
public:
    enum Status { closed = -1, idle = 0, running = 1, finished = 2 };

    explicit FilterBaseController(QWidget *context, QObject *parent = nullptr);
    ~FilterBaseController() override;

    void onReady() override;
    void onClose() override;

    int desType() const { return _desType; }
    int filterType() const { return _filterType; }
    bool needRemark() const { return _needRemark; }
    bool needRemarkInTxt() const { return _needRemarkInTxt; }
    const QString &srcPath() const { return _srcPath; }
    const QString &desPath() const { return _desPath; }
    QString srcFolderName() const;
    int status() const { return _status; }
    int doneCount() const { return _doneCount; }
    int total() const { return _total; }
    bool isScanning() const { return _scanning; }
    const QStringList &nameList() const { return _nameList; }
    const QStringList &matchList() const { return _matchList; }
    const QStringList &unmatched() const { return _unmatched; }
    const QString &unmatchedText() const { return _unmatchedText; }
    // The files the run could not extract ("name：why"), what it did
    // otherwise than asked (a source kept, the sheet), and the backend's refusal.
    const QStringList &failures() const { return _failures; }
    const QStringList &notes() const { return _notes; }
    // Whether the output folder holds anything of the run.
    bool wroteAny() const { return _doneCount > 0; }
    const QString &backendError() const { return _backendError; }
    QString kindLabel() const { return _desType == 1 ? QStringLiteral("JPG") : QStringLiteral("RAW"); }
    // The output folder: desPath + "/已分片", "-" and the cleaned title for a project or group.
    QString outputRoot() const;

    void selectSrcPath();
    void setSrcPath(const QString &path);
    void selectDesPath();
    void setDesPath(const QString &path);
    void changeDesType(int value);
    void changeFilterType(int value);
    void changeNeedRemark(bool value);
    void changeNeedRemarkInTxt(bool value);
    // Scans the library for the names in a worker; a newer scan wins.
    void match();
    // "开始分片": the checks with their warnings, then the run. Answers
    // whether a run began.
    bool start();
    // Writes the unmatched names as UTF-8 without a byte-order mark; why not, when not.
    FileFailure exportUnmatched(const QString &path) const;
    // How a run ended, for a bar when its dialog is gone: empty when every
    // file was extracted as asked.
    static QString runOutcomeText(const ExtractionReport &report);
    // Opens the output folder with the system's application for folders.
    void openOutput() const;

    // Tests: the file layer of the next run, and the run under way.
    void setFileLayer(FileLayer *layer) { _layer = layer; }
    ExtractionRun *currentRun() const { return _run; }

signals:
    void changed();

protected:
    // Tells the backend about a finished run and answers how the write ended
    // (its bars have been shown by then).
    using BackendCall = std::function<void(std::function<void(WriteEnding ending, const CallStatus &status)>)>;

    virtual bool groupRules() const = 0;
    virtual std::optional<QString> outputTitle() const = 0;
    virtual ExtractionPlan makePlan() const = 0;
    // Empty when nobody is to be told.
    virtual BackendCall backendCall() const = 0;

    void setNames(QStringList names);
    void clearScan();
    void resetState();
    QWidget *context() const { return _context; }

    int _desType = 2;
    int _filterType = 2;
    bool _needRemark = false;
    bool _needRemarkInTxt = false;
    QString _srcPath;
    QString _desPath;
    int _status = idle;

private:
    void _finishRun(const ExtractionReport &report);
    void _told(WriteEnding ending, const CallStatus &status);

    QPointer<QWidget> _context;
    QStringList _nameList;
    QStringList _matchList;
    QStringList _unmatched;
    QString _unmatchedText;
    QStringList _failures;
    QStringList _notes;
    QString _backendError;
    int _doneCount = 0;
    int _total = 0;
    bool _scanning = false;
    int _scanGeneration = 0;
    FileLayer *_layer = nullptr;
    QPointer<ExtractionRun> _run;
};

} // namespace vantrel
