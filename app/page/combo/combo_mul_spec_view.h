#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace vantrel {

class ComboDetailController;
class ComboSkuTable;

// "套系规格" (the chosen option groups as cards with their values, at most
// five, reordered by dragging a card's handle onto another card) over
// "规格明细", the SKU table. Values are written to the backend at once; the
// SKUs follow every change through the controller's updateSkuList.
class ComboMulSpecView : public QWidget
{
    Q_OBJECT
public:
    explicit ComboMulSpecView(ComboDetailController *controller, QWidget *parent = nullptr);

    ComboSkuTable *table() const { return _table; }
    QPushButton *addSpecButton() const { return _addSpec; }

    // The changes the cards make, each followed by updateSkuList.
    void moveSpec(int from, int to);
    void removeSpec(int index);
    void addSpecValue(int specIndex, const QString &text);
    void editSpecValue(int specIndex, int valueIndex, const QString &text);
    void removeSpecValue(int specIndex, int valueIndex);
    // The action menu's choices: 0 toggles the default, 1 the shelf state.
    void applyAction(int row, int action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _rebuildCards();
    void _syncTable();

    ComboDetailController *_controller;
    QVBoxLayout *_cards = nullptr;
    QPushButton *_addSpec = nullptr;
    QWidget *_tableBox = nullptr;
    ComboSkuTable *_table = nullptr;
    int _dragFrom = -1;
};

} // namespace vantrel
