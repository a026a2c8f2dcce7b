#pragma once

#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vantrel {

class ComboCategoryController;
class PortfolioCategoryController;
class ShowcaseCategoryController;
struct ShowcaseCategoryRow;
class ShowcaseCategory;
class ShowcaseTag;

// "编辑套系分类" / "编辑作品分类": the categories with their covers, counts
// and tags; rows and each row's chips drag into a new order; a row opens
// the category's edit dialog, a chip the tag's. The dialog leases its
// controller by type for as long as it is open.
class ShowcaseCategoryDialog : public QWidget
{
    Q_OBJECT
public:
    // `closed` runs when the dialog has closed.
    static DialogHandle openCombo(QWidget *context, std::function<void()> closed = {});
    static DialogHandle openPortfolio(QWidget *context, std::function<void()> closed = {});

    explicit ShowcaseCategoryDialog(bool portfolio, QWidget *parent = nullptr);
    ~ShowcaseCategoryDialog() override;

    ShowcaseCategoryController *controller() const { return _controller; }
    // A row's or a chip's drag ended at another place.
    void dropRow(int from, int to);
    void dropTag(int row, int from, int to);
    void editCat(std::optional<int> row);
    void editTag(int row, std::optional<int> tag);
    void confirmRemove(int row);

    // The edit dialogs: they answer with what was entered. The category's
    // dialog stays open with the name and the cropped cover until its
    // action settles it: `settled(true)` closes it, false keeps it.
    struct CatEdit
    {
        QString title;
        std::optional<QString> cover;
    };
    static DialogHandle openEditCat(QWidget *context, ShowcaseCategoryController *controller,
                                    const ShowcaseCategory *category,
                                    std::function<void(CatEdit, std::function<void(bool close)> settled)> done);
    static DialogHandle openEditTag(QWidget *context, const ShowcaseCategory &category, const ShowcaseTag *tag,
                                    std::function<void(std::optional<QString> name)> done,
                                    std::function<void()> remove = {});
    // The cover file test: from 2,028,000 bytes up it is refused.
    static bool coverFileAccepted(qint64 bytes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _sync();
    QWidget *_row(int index, const ShowcaseCategoryRow &row);

    Lease<ComboCategoryController> _comboLease;
    Lease<PortfolioCategoryController> _portLease;
    ShowcaseCategoryController *_controller = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_pressed = nullptr;
    QPoint _pressPos;
    bool _dragging = false;
};

} // namespace vantrel
