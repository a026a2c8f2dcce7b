#pragma once

#include "model/photog_home.h"

#include <QWidget>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace vantrel {

class MenuListModel;

// The tab "菜单管理": a phone preview of the menu bar, the selected menu's
// name and page beside it, and "保存并发布", which sends the whole list.
class TabsEditorView : public QWidget
{
    Q_OBJECT
public:
    explicit TabsEditorView(QWidget *parent = nullptr);
    ~TabsEditorView() override;

    MenuListModel *model() const { return _model; }
    const std::optional<PhotogHome> &home() const { return _home; }
    QLineEdit *nameBox() const { return _name; }
    QPushButton *publishButton() const { return _publish; }

    void loadPhotogHome();
    void addMenu();
    // Asks first, then removes the selected menu.
    void deleteMenu();
    void savePhotogHome(std::function<void(bool)> done = {});

    // The preview's bar, painted from the model.
    class Preview;

private:
    // The heading with "保存并发布", the phone preview with its tools, and
    // the panel of the chosen menu's fields.
    void _addHead(QVBoxLayout *column);
    QWidget *_makePreviewSide();
    void _makePanel();
    void _makeFields();
    void _refresh();

    MenuListModel *_model = nullptr;
    std::optional<PhotogHome> _home;
    quint64 _generation = 0;
    QStackedLayout *_stack = nullptr;
    Preview *_preview = nullptr;
    QWidget *_panel = nullptr;
    QLabel *_none = nullptr;
    QWidget *_fields = nullptr;
    QLineEdit *_name = nullptr;
    QButtonGroup *_actions = nullptr;
    QPushButton *_publish = nullptr;
};

} // namespace vantrel
