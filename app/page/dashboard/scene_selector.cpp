/*
 * Lays out three clickable boxes and reports the number of the one chosen: 1 for the tall box and
 * its button, 3 for the upper right box, 2 for the lower right one. The constructor just builds
 * widgets and calls back, so it knows nothing of dialogs. The static open() wraps it in one: a
 * click closes the dialog with the number as its result, and the close callback passes that number
 * to the caller. The caller is therefore told on closing, not directly from the click.
 */
#include "page/dashboard/scene_selector.h"

#include "widget/theme.h"
#include "widget/pressable_card.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A text of a scene box that lets presses through to the box.
QLabel *sceneText(const QString &value, int pixelSize, const QColor &colour, bool bold, bool wrap)
{
    auto *label = Theme::label(value, pixelSize, colour, bold);
    label->setWordWrap(wrap);
    // Without this the label would be the target of mouse events over the text, not the box
    // beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget *line()
{
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.2)));
    return rule;
}

// Returns a card without a parent, with a QVBoxLayout holding title and body; the caller must add
// it to a layout and may append further rows. Callers cast layout() back to QVBoxLayout, so the
// layout type here must stay in step with them.
PressableCard *box(int height, const QString &title, const QString &body, std::function<void()> onPressed)
{
    PressableCard::Options options;
    options.background = QColor(0x1E, 0x1E, 0x22);
    options.hoverBackground = QColor(0x26, 0x26, 0x2B);
    options.hoverBorder = true;
    options.radius = 12;
    options.onPressed = std::move(onPressed);
    auto *card = new PressableCard(options);
    card->setObjectName(QStringLiteral("sceneBox"));
    card->setProperty("sceneTitle", title);
    card->setFixedSize(395, height);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(12);
    column->addWidget(sceneText(title, 22, Theme::text(), true, false));
    column->addWidget(sceneText(body, 14, Theme::secondaryText(), false, true));
    return card;
}

} // namespace

SceneSelector::SceneSelector(std::function<void(int type)> onChosen, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(30);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(20);
    heading->addWidget(line(), 1);
    heading->addWidget(Theme::label(QStringLiteral("选择选片场景"), 20));
    heading->addWidget(line(), 1);
    column->addLayout(heading);

    // Makes a click handler for one type. It holds copies of the callback and the number, since
    // the handlers run long after the constructor's own variables are gone. An empty callback is
    // skipped.
    auto choose = [onChosen](int type) {
        return [onChosen, type] {
            if (onChosen)
                onChosen(type);
        };
    };
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(39);
    // The heights are matched: the two right boxes and their gap take 175 + 39 + 175 = 389, the
    // height of this one. Change them together.
    PressableCard *standard = box(389, QStringLiteral("标准选片"),
                                  QStringLiteral("标准选片流程（选片-精修-下载），适合场景：婚纱，人像写真等。"), choose(1));
    auto *standardColumn = static_cast<QVBoxLayout *>(standard->layout());
    standardColumn->addWidget(sceneText(QStringLiteral("支持多人同时选片，但仅限一人提交。"), 13, Theme::faintText(), false, true));
    // Takes up the spare height, which keeps the texts at the top and the button at the bottom.
    standardColumn->addStretch();
    auto *create = new QPushButton(QStringLiteral("创建选片"));
    create->setFixedSize(242, 60);
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 30px; color: black;"
                                         " font-size: 18px; font-weight: bold; background: qlineargradient("
                                         "x1:0, y1:0, x2:1, y2:0, stop:0 #00D2FF, stop:1 %1); }")
                              .arg(Theme::css(Theme::accent())));
    // The button reports the same type as the box around it, so both ways lead to one result.
    connect(create, &QPushButton::clicked, this, choose(1));
    standardColumn->addWidget(create, 0, Qt::AlignHCenter);
    boxes->addWidget(standard);
    auto *right = new QVBoxLayout;
    right->setSpacing(39);
    PressableCard *fast = box(175, QStringLiteral("极速选片"), QStringLiteral("极简选片流程（选片-下载），适合场景：旅拍等。"),
                              choose(3));
    static_cast<QVBoxLayout *>(fast->layout())->addStretch();
    right->addWidget(fast);
    PressableCard *group = box(175, QStringLiteral("团体选片"),
                               QStringLiteral("各选各的，各付各的，适合场景：毕业季，艺校，旅行团等。"), choose(2));
    static_cast<QVBoxLayout *>(group->layout())->addStretch();
    right->addWidget(group);
    boxes->addLayout(right);
    column->addLayout(boxes);
}

void SceneSelector::open(QWidget *context, std::function<void(int type)> onChosen)
{
    // The selector must exist before the dialog that shows it, so its callback shares a handle
    // that is still empty here and is filled by the last line of this function. The shared pointer
    // keeps the handle alive after open() returns.
    auto handle = std::make_shared<DialogHandle>();
    auto *selector = new SceneSelector([handle](int type) { handle->close(type); });
    MyDialogOptions options;
    options.barrierColor = Theme::pageBackground();
    options.barrierDismissible = true;
    options.onClosed = [onChosen](const QVariant &result) {
        // Validity is tested, not the value, so a close without a result runs nothing. A click on
        // the upper right box closes with 3, and onChosen gets 3.
        if (result.isValid() && onChosen)
            onChosen(result.toInt());
    };
    *handle = ViewUtil::showMyDialog(context, selector, std::move(options));
}

} // namespace vantrel
