#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

// The navigation pane "橱窗装修": a header with the case, visitor and share
// entries over five tabs. Only the selected tab's body exists; choosing
// another tab drops it and builds the new one.
class PhotogPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabCount = 5;

    explicit PhotogPane(QWidget *parent = nullptr);
    ~PhotogPane() override;

    static QString tabLabel(int index);
    // A new body of the tab.
    static QWidget *makeBody(int index);

    void selectTab(int index);
    int selectedTab() const { return _tab; }
    QWidget *body() const { return _body; }
    QWidget *header() const { return _header; }
    QPushButton *tabButton(int index) const;

    void openCases();
    void openFootprints();
    void openCard();

private:
    void _styleTabs();

    int _tab = 0;
    QWidget *_header = nullptr;
    QWidget *_tabStrip = nullptr;
    QList<QPushButton *> _tabs;
    QVBoxLayout *_column = nullptr;
    QPointer<QWidget> _body;
};

} // namespace vantrel
