#pragma once

// The pieces the project creation dialog's rows are made of.

#include "controller/project/project_create_controller.h"
#include "iconfont/icon_font.h"
#include "platform/overlay_host.h"
#include "widget/dialog_panel.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <functional>


namespace vantrel {

class Plan;
class ProjectSetting;

inline constexpr int kCreateWidth = 450;
inline constexpr int kCreateLabelWidth = 92;
inline constexpr int kCreateSuggestionRow = 34;
inline constexpr int kCreateSuggestionRows = 5;
inline constexpr int kCreatePickerHeight = 300;
inline constexpr int kCreateCommonCount = 5;
inline constexpr int kCreateScrollBackMs = 300;
inline constexpr int kCreateReopenMs = 100;

QString createAccent();
// A row's caption, "*" in the error colour when the row must be filled.
QLabel *createRowLabel(const QString &text, bool required = false);
// Drops every character of the set as it is typed or pasted, keeping the
// cursor where the user left it.
void createDropTypedCharacters(QLineEdit *box, const QRegularExpression &refused);
// A common name goes into a ","-joined store entry, so it never holds a ","
// (it would come back as two), nor the characters name boxes refuse.
const QRegularExpression &createCommonTitleRefused();
// "title（可选N张）" with the count in the accent.
QString createPresetHtml(const ProjectSetting &preset);
// The name a plan gives its project: its name and the "MM.dd" of its day.
QString createPlanTitle(const Plan &plan);
// A square "×" button that takes no focus, lit under the pointer.
QPushButton *createCloseButton(const QString &name, int iconSize, int side);
// "标准选片", "团体选片" or "极速选片".
QString createKindName(int type);

// "添加常用项目名称": one box for a new common name; closes with the text
// as typed, or with nothing.
class CreateCommonTitleBody : public TextEntryPanel
{
public:
    CreateCommonTitleBody() : TextEntryPanel(QStringLiteral("输入常用项目名称"), 20)
    {
        setObjectName(QStringLiteral("commonTitleDialog"));
        createDropTypedCharacters(box(), createCommonTitleRefused());
        QObject::connect(this, &TextEntryPanel::cancelPressed, this, [this] { _finish(false); });
        QObject::connect(this, &TextEntryPanel::confirmPressed, this, [this] { _finish(true); });
    }

private:
    void _finish(bool confirmed)
    {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, confirmed ? QVariant(box()->text()) : QVariant());
    }
};

// One entry of the drop-down of common names.
class CreateSuggestionRow : public QWidget
{
public:
    CreateSuggestionRow(const QString &text, bool removable, std::function<void()> onChoose, std::function<void()> onRemove)
        : _onChoose(std::move(onChoose))
    {
        setObjectName(QStringLiteral("suggestionRow"));
        setProperty("entry", text);
        setFixedHeight(kCreateSuggestionRow);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 6, 0);
        auto *label = new QLabel(text);
        label->setFont(Theme::font(14));
        const bool add = text == ProjectCreateController::addEntry();
        label->setStyleSheet(QStringLiteral("color: %1;").arg(add ? createAccent() : QStringLiteral("white")));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        if (removable) {
            QPushButton *remove = createCloseButton(QStringLiteral("removeSuggestion"), 10, 22);
            QObject::connect(remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
            row->addWidget(remove);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, 20));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            const auto choose = _onChoose;
            choose();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onChoose;
};

// A pressable row of a flyout list (the preset list, the picker's foot).
class CreateListRow : public QAbstractButton
{
public:
    explicit CreateListRow(QWidget *content, int height = 36)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(height);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse() && !isChecked())
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, isChecked() ? 26 : 20));
    }
};

// The raised surface under a flyout's content.
class CreateFlyoutPanel : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DialogPanel::paintFlyoutSurface(p, QRectF(rect()));
    }
    // A press on the panel is not one beside it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace vantrel
