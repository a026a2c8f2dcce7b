/*
 * Holds the edited menus as a list model and keeps one of them selected. Row changes are announced
 * to the views first, then the selection is corrected, and only then does the state signal go out,
 * so its listeners see rows and selection that agree. Edits end in a shared helper that also sets
 * the changed flag; loading and publishing clear it.
 */
#include "controller/photog_home/menu_list_model.h"

#include "controller/photog_home/showcase_rules.h"

namespace vantrel {

MenuListModel::MenuListModel(QObject *parent) : QAbstractListModel(parent) {}

int MenuListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_tabs.size());
}

QVariant MenuListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _tabs.size())
        return {};
    if (role == Qt::DisplayRole)
        return _tabs[index.row()].title;
    if (role == Qt::UserRole)
        return _tabs[index.row()].action;
    return {};
}

// The pointer leads into the list itself, so it must not be kept across a call that adds, removes
// or reloads menus.
const HomeTab *MenuListModel::current() const
{
    return _selected >= 0 && _selected < _tabs.size() ? &_tabs[_selected] : nullptr;
}

void MenuListModel::load(const QList<HomeTab> &tabs)
{
    beginResetModel();
    _tabs = tabs;
    _selected = 0;
    _changed = false;
    endResetModel();
    emit stateChanged();
}

void MenuListModel::select(int row)
{
    if (row < 0 || row >= _tabs.size() || row == _selected)
        return;
    _selected = row;
    emit stateChanged();
}

bool MenuListModel::add()
{
    if (_tabs.size() >= kMaxMenus)
        return false;
    const int row = int(_tabs.size());
    beginInsertRows({}, row, row);
    _tabs.append(HomeTab{QStringLiteral("新菜单"), 1});
    endInsertRows();
    _selected = row;
    _touch();
    return true;
}

void MenuListModel::setTitle(const QString &title)
{
    if (!current() || _tabs[_selected].title == title)
        return;
    // The title is cut to ten UTF-16 units: twelve typed letters keep the first ten.
    _tabs[_selected].title = title.left(kMaxTitle);
    emit dataChanged(index(_selected), index(_selected));
    _touch();
}

void MenuListModel::setAction(qint64 action)
{
    if (!current() || action < 1 || action > 4 || _tabs[_selected].action == action)
        return;
    _tabs[_selected].action = action;
    emit dataChanged(index(_selected), index(_selected));
    _touch();
}

void MenuListModel::moveLeft()
{
    if (_selected <= 0 || _selected >= _tabs.size())
        return;
    beginMoveRows({}, _selected, _selected, {}, _selected - 1);
    _tabs.swapItemsAt(_selected, _selected - 1);
    endMoveRows();
    --_selected;
    _touch();
}

void MenuListModel::moveRight()
{
    if (_selected < 0 || _selected + 1 >= _tabs.size())
        return;
    // Qt names the row before which the moved one lands, counted before the move: going from row 1
    // to row 2 needs destination 3. Destination 2 would mean no move, and Qt refuses it.
    beginMoveRows({}, _selected, _selected, {}, _selected + 2);
    _tabs.swapItemsAt(_selected, _selected + 1);
    endMoveRows();
    ++_selected;
    _touch();
}

void MenuListModel::removeSelected()
{
    if (!current())
        return;
    beginRemoveRows({}, _selected, _selected);
    _tabs.removeAt(_selected);
    endRemoveRows();
    // Selection falls back to the first menu; once the last one is gone, row 0 no longer exists
    // and no menu is current.
    _selected = 0;
    _touch();
}

int MenuListModel::selectFirstBlank()
{
    for (int i = 0; i < _tabs.size(); ++i) {
        if (_tabs[i].title.trimmed().isEmpty()) {
            _selected = i;
            emit stateChanged();
            return i;
        }
    }
    return -1;
}

void MenuListModel::markPublished()
{
    _changed = false;
    emit stateChanged();
}

QString MenuListModel::json() const
{
    return ShowcaseRules::tabsJson(_tabs);
}

void MenuListModel::_touch()
{
    _changed = true;
    emit stateChanged();
}

} // namespace vantrel
