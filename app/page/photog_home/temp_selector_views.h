#pragma once

#include "model/home_case.h"
#include "model/home_template.h"
#include "model/home_template_category.h"
#include "model/photog_home.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace vantrel {

class ReadFailedView;

// The vertical scroll area of the showcase tabs, see-through, around `content`.
QScrollArea *showcaseScroll(QWidget *content);

// A staggered grid of cards: each card goes to the shortest column; the
// column count follows the window's width through `columns`.
class ShowcaseGrid : public QWidget
{
    Q_OBJECT
public:
    ShowcaseGrid(std::function<int(int windowWidth)> columns, int gap, QWidget *parent = nullptr);

    void setCards(const QList<QWidget *> &cards);
    const QList<QWidget *> &cards() const { return _cards; }
    int columnCount() const;
    void relayout();
    QSize sizeHint() const override { return QSize(width(), _height); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<int(int)> _columns;
    int _gap;
    QList<QWidget *> _cards;
    int _height = 0;
};

// One choice of the template and layout tabs: a picture with its name,
// the "使用中" ribbon on the one in use, and on hover either the preview
// code (in use) or "选用模板".
class ShowcaseChoiceCard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString picture;
        QString name;
        qreal ratio = 0.465;     // width to height of the picture
        bool inUse = false;
        QString previewTitle;    // "预览橱窗", "预览套系", "预览作品"
        QString previewNote = QStringLiteral("微信扫码预览橱窗效果");
        QPixmap code;            // the preview's code, may be empty
        QString avatar;          // the studio's avatar inside the code
        std::function<void()> choose;
    };

    explicit ShowcaseChoiceCard(Options options, QWidget *parent = nullptr);

    bool inUse() const { return _options.inUse; }
    QString name() const { return _options.name; }
    void setHovered(bool hovered);
    QWidget *chooseButton() const { return _choose; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
    QWidget *_picture = nullptr;
    QWidget *_layer = nullptr;
    QWidget *_choose = nullptr;
};

// The tab "主题模板": templates by category; the one in use carries the
// ribbon; another is chosen with "选用模板".
class TempSelectorView : public QWidget
{
    Q_OBJECT
public:
    explicit TempSelectorView(QWidget *parent = nullptr);
    ~TempSelectorView() override;

    const std::optional<PhotogHome> &home() const { return _home; }
    // The home record could not be read: the failed state in place of the ring.
    bool showsFailed() const;
    const QList<HomeTemplate> &templates() const { return _templates; }
    // The chips' categories, "全部" first; none while no read answered.
    const QList<HomeTemplateCategory> &categories() const { return _categories; }
    qint64 categoryId() const { return _categoryId; }
    qint64 currentTemplate() const { return _current; }
    ShowcaseGrid *grid() const { return _grid; }

    void changeCat(qint64 id);
    void choose(const HomeTemplate &item, std::function<void(bool)> done = {});

private:
    void _rebuildChips();
    void _rebuildCards();
    void _refresh();
    // Reads the home record; the ring gives way to the cards, or to the
    // failed state when the read fails.
    // `again`: after a save, with the tab on show (no ring).
    void _loadHome(bool again = false);
    void _loadCategories();

    std::optional<PhotogHome> _home;
    QList<HomeTemplateCategory> _categories;
    QList<HomeTemplate> _templates;
    // The category `_templates` were read for; none while no read answered.
    std::optional<qint64> _shownCategory;
    CallStatus _listStatus = CallStatus::done();
    qint64 _categoryId = 0;
    qint64 _current = 1;
    QPixmap _code;
    quint64 _listGeneration = 0;
    quint64 _homeGeneration = 0;
    QStackedLayout *_stack = nullptr;
    ReadFailedView *_failed = nullptr;
    QWidget *_chips = nullptr;
    ReadFailedView *_chipsFailed = nullptr;
    QList<QPushButton *> _chipButtons;
    ShowcaseGrid *_grid = nullptr;
    ReadFailedView *_listFailed = nullptr;
};

// The tab "排版布局": the package and the portfolio list page layouts.
class TempPortSelectorView : public QWidget
{
    Q_OBJECT
public:
    explicit TempPortSelectorView(QWidget *parent = nullptr);
    ~TempPortSelectorView() override;

    const std::optional<PhotogHome> &home() const { return _home; }
    bool showsFailed() const;
    int comboPosition() const { return _combo; }
    int portfolioPosition() const { return _portfolio; }
    ShowcaseGrid *comboGrid() const { return _comboGrid; }
    ShowcaseGrid *portfolioGrid() const { return _portfolioGrid; }

    // Saves "templateCombo" or "templatePortfolio" as position + 1.
    void choose(bool combo, int position, std::function<void(bool)> done = {});

private:
    void _rebuild();
    // `again`: after a save, with the tab on show (no ring).
    void _loadHome(bool again = false);

    std::optional<PhotogHome> _home;
    int _combo = 0;
    int _portfolio = 0;
    QPixmap _comboCode;
    QPixmap _portfolioCode;
    quint64 _homeGeneration = 0;
    QStackedLayout *_stack = nullptr;
    ReadFailedView *_failed = nullptr;
    ShowcaseGrid *_comboGrid = nullptr;
    ShowcaseGrid *_portfolioGrid = nullptr;
};

// "查看案例": the example home pages with their codes.
class CaseDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CaseDialog(QWidget *parent = nullptr);
    ~CaseDialog() override;
    static DialogHandle open(QWidget *context);

    bool isLoading() const { return _loading; }
    const QList<HomeCase> &cases() const { return _cases; }
    ShowcaseGrid *grid() const { return _grid; }

private:
    // The cases read; a failed read shows its reason and "重新加载", never
    // an empty dialog.
    void _load();

    bool _loading = true;
    QList<HomeCase> _cases;
    QStackedLayout *_stack = nullptr;
    ShowcaseGrid *_grid = nullptr;
    ReadFailedView *_failed = nullptr;
};

// The code picture of a data address "data:image/…;base64,…", or none.
QPixmap showcaseCodePicture(const std::optional<QString> &dataUrl);

} // namespace vantrel
