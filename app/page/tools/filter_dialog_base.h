#pragma once

#include "service/call_status.h"
#include "widget/dialog_handle.h"
#include "widget/my_floating_dialog.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class FilterBaseController;
class IconFont;
class ReadFailedView;

// The frame both extraction dialogs share ("快速分片", at most 1060 x 660):
// the names and matches on the left, the settings and the run on the right.
// It follows its controller's `changed`.
class FilterDialogBase : public MyFloatingDialog
{
    Q_OBJECT
public:
    ~FilterDialogBase() override;

    FilterBaseController *filterController() const { return _c; }
    // "idle", "running" or "done": what the bottom of the settings shows.
    QString bottomState() const;
    QPushButton *startButton() const { return _start; }
    QLabel *progressLabel() const { return _progressText; }
    QLabel *doneLabel() const { return _doneText; }
    // The done state's summary of what went wrong, the list of its files and the link to the output.
    QLabel *failureLabel() const { return _failureText; }
    QListWidget *failureList() const { return _failureList; }
    QPushButton *viewLink() const { return _viewLink; }
    QLabel *namesHeader() const { return _namesHeader; }
    QLabel *matchHeader() const { return _matchHeader; }
    QPushButton *unmatchedFooter() const { return _footer; }
    QListWidget *namesList() const { return _names; }
    QPushButton *destinationField() const { return _desField; }
    // The close button: asks first while a run is going on; the question
    // goes by itself when the run ends meanwhile.
    void requestClose();
    QWidget *closeQuestion() const { return _closeQuestion.dialog(); }
    // The unmatched names' dialog with its "导出TXT".
    void showUnmatched();

protected:
    struct Features
    {
        bool marksNeedPhotoList = false; // the tool offers the marks only with photos
        bool distinct = false;           // "按子项目拆分文件夹"
    };

    explicit FilterDialogBase(QWidget *parent);
    void build(FilterBaseController *controller, Features features);
    virtual void refresh();
    // The work area's first screen when there is nothing to list (the tool's import screen).
    virtual QWidget *makeImportScreen() { return nullptr; }
    virtual bool showsPanes() const { return true; }
    virtual bool isLoadingNames() const { return false; }
    // The failed read of the names, when none were read; "重新加载" runs `reloadNames`.
    virtual std::optional<CallStatus> namesFailure() const { return std::nullopt; }
    virtual void reloadNames() {}
    virtual bool hasPhotoList() const { return true; }
    virtual void startRun();
    // Room in the header's right end and beside the names pane's header.
    QWidget *headerExtra() const { return _headerExtra; }
    QWidget *namesExtra() const { return _namesExtra; }
    QVBoxLayout *settingsExtra() const { return _settingsExtra; }
    QCheckBox *distinctBox() const { return _distinct; }
    void closeDialog();

private:
    QWidget *_buildWork();
    QWidget *_namesPanel();
    QWidget *_matchesPanel();
    QWidget *_bottomArea();
    QWidget *_buildSettings();
    void _setList(QListWidget *list, const QStringList &items, QStringList &shown);

    QPointer<FilterBaseController> _c;
    Features _features;
    QStackedWidget *_work = nullptr;
    QWidget *_headerExtra = nullptr;
    QWidget *_namesExtra = nullptr;
    QLabel *_namesHeader = nullptr;
    QStackedWidget *_namesBody = nullptr;
    ReadFailedView *_namesFailed = nullptr;
    QListWidget *_names = nullptr;
    QPushButton *_footer = nullptr;
    QStackedWidget *_matchBody = nullptr;
    QLabel *_matchHeader = nullptr;
    QStackedWidget *_matchList = nullptr;
    QListWidget *_matches = nullptr;
    QLabel *_emptyText = nullptr;
    QRadioButton *_raw = nullptr;
    QRadioButton *_jpg = nullptr;
    QRadioButton *_copy = nullptr;
    QRadioButton *_move = nullptr;
    QWidget *_remarkRow = nullptr;
    QCheckBox *_remark = nullptr;
    QCheckBox *_remarkTxt = nullptr;
    QCheckBox *_distinct = nullptr;
    QPushButton *_desField = nullptr;
    QPushButton *_desButton = nullptr;
    IconFont *_desIcon = nullptr;
    QVBoxLayout *_settingsExtra = nullptr;
    QStackedWidget *_bottom = nullptr;
    QPushButton *_start = nullptr;
    QLabel *_progressText = nullptr;
    QProgressBar *_progress = nullptr;
    QLabel *_doneText = nullptr;
    QLabel *_failureText = nullptr;
    QListWidget *_failureList = nullptr;
    QPushButton *_viewLink = nullptr;
    QStringList _shownNames;
    QStringList _shownMatches;
    // "确定关闭吗？" while it is open.
    DialogHandle _closeQuestion;
};

} // namespace vantrel
