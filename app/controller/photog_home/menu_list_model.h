#pragma once

#include "model/home_tab.h"

#include <QAbstractListModel>
#include <QList>

namespace vantrel {

// The menus of the mini-program home page being edited: at most four, one
// selected, and whether anything changed since the last publish. Moves at
// an edge and selections change nothing.
class MenuListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kMaxMenus = 4;
    static constexpr int kMaxTitle = 10;

    explicit MenuListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<HomeTab> &tabs() const { return _tabs; }
    int selected() const { return _selected; }
    bool isChanged() const { return _changed; }
    // The selected menu, or nullptr without menus.
    const HomeTab *current() const;

    void load(const QList<HomeTab> &tabs);
    void select(int row);
    // False (nothing added) at four menus.
    bool add();
    void setTitle(const QString &title);
    void setAction(qint64 action);
    void moveLeft();
    void moveRight();
    void removeSelected();
    // The first menu whose trimmed title is empty, selected; -1 when none.
    int selectFirstBlank();
    void markPublished();
    // The "tabs" text: titles as typed, "[]" for none.
    QString json() const;

signals:
    void stateChanged();

private:
    void _touch();

    QList<HomeTab> _tabs;
    int _selected = 0;
    bool _changed = false;
};

} // namespace vantrel
