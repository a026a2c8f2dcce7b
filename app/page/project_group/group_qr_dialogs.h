#pragma once

#include "model/project_group.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QByteArray>
#include <QImage>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vantrel {

class ReadFailedView;

class GroupQrcodeController;
class ProjectGroupDetailController;

// The group's codes: its picking code (the project code card with the
// members' covers as tiles), one card per member saved into a folder in
// one go, and the assist-naming card.
namespace GroupQrDialogs {
// The title bar's answer: the code map of the group ("mini").
DialogHandle openGroupCode(QWidget *context, const ProjectGroupDetailController &page, const QVariantMap &codeMap);
DialogHandle openAssistName(QWidget *context, const ProjectGroup &group, const QVariantMap &codeMap);
// The PNG of a code map's "mini", or none (shown as "小程序码加载失败").
std::optional<QByteArray> codeOf(const QVariantMap &codeMap);
} // namespace GroupQrDialogs

// One card per member project; "批量保存到本地" once every code has been asked for.
class GroupQrcodeMultipleDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kGap = 20;
    static constexpr qreal kCellRatio = 0.68;

    explicit GroupQrcodeMultipleDialog(const ProjectGroup &group, QWidget *parent = nullptr);
    ~GroupQrcodeMultipleDialog() override;

    static DialogHandle open(QWidget *context, const ProjectGroup &group);

    GroupQrcodeController *controller() const;
    QPushButton *saveButton() const { return _save; }
    QLabel *progressText() const { return _progressText; }
    int shownPage() const;
    int cardCount() const;

    // Asks for a folder, then writes every member's card there.
    void saveAll();
    void saveAllTo(const QString &folder);
    // A member's card as saved, at the export ratio.
    QImage cardImage(int index) const;

private:
    void _sync();

    ProjectGroup _group;
    Lease<GroupQrcodeController> _lease;
    QStackedWidget *_stack = nullptr;
    QPushButton *_save = nullptr;
    QProgressBar *_progress = nullptr;
    QLabel *_progressText = nullptr;
    QScrollArea *_scroll = nullptr;
    ReadFailedView *_failed = nullptr;
    int _shownCards = -1;
};

// "协助命名": the card with the group's assist-naming code, to save or copy.
class GroupAssistNameQrcodeDialog : public QWidget
{
    Q_OBJECT
public:
    GroupAssistNameQrcodeDialog(const ProjectGroup &group, QByteArray code, QWidget *parent = nullptr);

    // "协助命名小程序码-" + the cleaned title + ".png".
    static QString fileNameFor(const QString &title);
    QWidget *card() const { return _card; }
    QImage cardImage() const;
    void save();
    void copy();

private:
    QString _title;
    QWidget *_card = nullptr;
    QPushButton *_saveButton = nullptr;
    QPushButton *_copyButton = nullptr;
};

} // namespace vantrel
