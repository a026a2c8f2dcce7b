#pragma once

#include "widget/dialog_handle.h"

#include <QString>

#include <functional>

class QColor;
class QVariant;
class QListView;
class QWidget;

namespace vantrel {

class Combo;
class ShowcaseListController;

// The package pane's small dialogs and the card's actions.
class ComboDialogs
{
public:
    // What the action of a name dialog tells it when it has ended: true
    // closes the dialog (done, or found done), false keeps it open with
    // what was typed (the action has shown why).
    using Settled = std::function<void(bool close)>;
    // "创建套系" / "编辑套系" (or the portfolio's, with `noun` "作品"): one box (at most 20 characters; the characters
    // & = / \ ? are removed as typed, as in every name box of the
    // packages); "确定" refuses a blank name with "请输入套系名称" and hands
    // the trimmed text to `done`, which settles the dialog. "确定" does
    // nothing while an action runs.
    static DialogHandle openName(QWidget *context, const QString &title, const QString &initial,
                                 std::function<void(const QString &name, Settled settled)> done,
                                 const QString &noun = QStringLiteral("套系"));
    // The portfolio's "创建作品" / "编辑作品": the name box over a box for the
    // description (at most 300 characters); a blank name is refused with
    // "请输入作品名称" and, when `creating` (which also filters the name), a
    // blank description with "请输入作品简介". The name comes trimmed, the
    // description as typed.
    static DialogHandle openPortfolioText(QWidget *context, const QString &title, const QString &initialTitle,
                                          const QString &initialDesc, bool creating,
                                          std::function<void(const QString &name, const QString &desc,
                                                             Settled settled)>
                                              done);
    // The card's menu at a point of the screen for the record at `index` of
    // the list: "重命名" (a portfolio's "编辑"), "分享", "置顶", "删除". The
    // writes are refused with "抱歉：" before any dialog opens for a user
    // who may only view.
    static void openCardMenu(QWidget *context, ShowcaseListController *controller, int index,
                             const QPoint &globalPos);
    // The read-only "套系信息" of one package.
    static DialogHandle openInfo(QWidget *context, const Combo &combo);
    // The schedule screens' opener: refused unless the caller found the right
    // "viewCombo" held, reads the package and shows "套系未找到" or the info dialog.
    static void showComboInfo(QWidget *context, qint64 comboId, bool mayView);

    // The package pages' wrapping grid of uniform cells that paints and
    // handles its own selection and drags.
    static void setUpIconGrid(QListView *view);

private:
    static DialogHandle _openNameBody(QWidget *context, const QString &title, QWidget *body);
};

} // namespace vantrel
