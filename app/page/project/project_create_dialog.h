#pragma once

#include "controller/project/project_create_controller.h"
#include "model/plan.h"
#include "model/project_group.h"
#include "model/project_group_tag.h"
#include "model/project_setting.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class Flyout;
class ProjectGroupTagItem;

// What the opener of the creation dialog fixes in advance.
struct ProjectCreateOptions
{
    // 1 standard, 2 group, 3 fast; none lets the user choose.
    std::optional<int> type;
    // The shooting plan the project is made for.
    std::optional<Plan> plan;
    // Set when a member project of this group project is created.
    std::optional<ProjectGroup> projectGroup;
    // A project tag to preselect; 0 or less preselects nothing.
    qint64 tagId = 0;
    // When set, "确定" hands the answer map here and the dialog stays, its
    // "确定" disabled, until `finish` says whether to close: a create that
    // was refused or failed keeps everything typed.
    std::function<void(const QVariantMap &result, std::function<void(bool close)> finish)> submit;
};

// The dialog in which a user starts a new project: its name (with the
// studio's common names to pick from), its picking preset, the columns
// that file it and, when the opener leaves it open, its kind. It creates
// nothing: it closes with the map {"title", "setting", "planId", "type",
// "tagIds"}, or with nothing when cancelled, and the opener creates the
// project.
class ProjectCreateDialog : public QWidget
{
    Q_OBJECT
public:
    // What a closed dialog answered, read from its map; none when it was
    // cancelled.
    struct Answer
    {
        QString title;
        qint64 settingId = 0;
        std::optional<qint64> planId;
        std::optional<QList<qint64>> tagIds;
    };
    static std::optional<Answer> answerOf(const QVariant &result);

    static DialogHandle open(QWidget *context, const ProjectCreateOptions &options,
                             std::function<void(const QVariant &result)> onClosed);

    // The two entries every list of common names keeps.
    static QString dateEntry() { return ProjectCreateController::dateEntry(); }
    static QString addEntry() { return ProjectCreateController::addEntry(); }

    explicit ProjectCreateDialog(const ProjectCreateOptions &options, QWidget *parent = nullptr);
    ~ProjectCreateDialog() override;

    QString heading() const;
    int type() const { return _type; }
    bool isMemberMode() const { return _memberMode; }

    // The name box and its drop-down of common names.
    QLineEdit *nameBox() const { return _nameBox; }
    QPushButton *confirmButton() const { return _confirmButton; }
    QStringList commonTitles() const { return _controller->commonTitles(); }
    // The entries the drop-down shows now (empty while it is closed).
    QStringList shownSuggestions() const;
    bool isSuggestionListOpen() const;
    // What choosing an entry of the drop-down does.
    void chooseSuggestion(const QString &entry);
    // Asks before removing the entry from the common names.
    void askRemoveSuggestion(const QString &entry);

    const QList<ProjectSetting> &presets() const { return _controller->presets(); }
    std::optional<qint64> chosenPreset() const { return _presetId; }
    bool isPresetRowShown() const;
    void choosePreset(qint64 id);
    // The preset list below the preset row's button.
    Flyout *presetMenu() const { return _presetMenu; }
    void openPresetMenu();

    const QList<ProjectGroupTag> &tags() const { return _controller->tags(); }
    QList<qint64> chosenTagIds() const { return _chosen; }
    bool isTagRowShown() const;
    bool isChosenRowShown() const;
    ProjectGroupTagItem *addChip() const { return _addChip; }
    // The add chip's action: the picker, or the editor when every tag is chosen.
    void addTag();
    Flyout *tagPicker() const { return _picker; }
    void chooseTag(const ProjectGroupTag &tag);
    void removeTag(qint64 id);
    QScrollArea *chosenRow() const { return _chosenArea; }

    // The kinds offered ("选片场景"), empty when the row is hidden.
    QStringList kindChoices() const;
    void chooseKind(int type);

    // "确定" and Enter.
    void confirm();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_nameRow();
    QWidget *_presetRow();
    QWidget *_tagRow();
    QWidget *_kindRow();
    QWidget *_buttons();

    void _start();
    void _onCreated(const ProjectGroupTag &created);
    void _addCommonTitle();
    void _openSuggestions();
    void _closeSuggestions();
    // Gives back the room made for the list; while a button is held (the
    // press that took the focus from the name) only once it is released, so
    // the control pressed does not move away from under the pointer.
    void _dropSuggestionRoom();
    void _makeSuggestionRoom(int wanted);
    void _relayout();
    void _redrawPresets();
    void _redrawTags();
    void _redrawPicker();
    QWidget *_pickerContent();
    QWidget *_pickerInner();
    QWidget *_pickerHeader();
    QWidget *_pickerList();
    void _scrollChosenToStart();
    void _close(const QVariant &result);

    ProjectCreateOptions _options;
    int _type = 1;
    bool _memberMode = false;
    std::optional<qint64> _presetId;
    QList<qint64> _chosen;
    ProjectCreateController *_controller;

    QLineEdit *_nameBox = nullptr;
    QFrame *_suggestions = nullptr;
    // Room made below the name row while the drop-down needs more than the
    // rows below it give, so that it never covers "确定".
    QWidget *_suggestionRoom = nullptr;
    bool _roomAwaitsRelease = false;
    QVBoxLayout *_suggestionColumn = nullptr;
    QStringList _shown;
    QWidget *_presetBox = nullptr;
    QPushButton *_presetButton = nullptr;
    QPushButton *_confirmButton = nullptr;
    QLabel *_presetText = nullptr;
    QPointer<Flyout> _presetMenu;
    QWidget *_tagBox = nullptr;
    ProjectGroupTagItem *_addChip = nullptr;
    QScrollArea *_chosenArea = nullptr;
    QWidget *_chosenStrip = nullptr;
    QPointer<Flyout> _picker;
    QWidget *_kindBox = nullptr;
    QButtonGroup *_kinds = nullptr;
    QPoint _dragOrigin;
    int _dragStartValue = 0;
    bool _dragging = false;
    bool _pressed = false;
};

} // namespace vantrel
