#pragma once

#include "widget/dialog_handle.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class Combo;
class Portfolio;
class MiniCodeRead;

// The poster of one package or portfolio with its mini-program code:
// the cover (320 wide; 425 high when portrait, else 240), title, description,
// the studio's avatar and name, and the code in a circle. "复制" and
// "保存到本地" wait for a decoded code ("小程序码加载失败" otherwise) and
// capture the poster alone at max(screen ratio, 3); a failed code read
// shows its failed state under the poster. Bars are global for
// packages and on the dialog for portfolios.
class ShowcaseCodeDialog : public QWidget
{
    Q_OBJECT
public:
    struct Record
    {
        bool portfolio = false;
        qint64 id = 0;
        QString title;
        QString desc;
        QString cover; // the first address
    };

    static DialogHandle openCombo(QWidget *context, const Combo &combo);
    static DialogHandle openPortfolio(QWidget *context, const Portfolio &portfolio);

    explicit ShowcaseCodeDialog(Record record, QWidget *parent = nullptr);
    ~ShowcaseCodeDialog() override;

    // "套系-" / "作品-" + the title without what nameReplacePattern matches + ".png".
    static QString fileName(bool portfolio, const QString &title);
    // The cover frame's height for the first cover address.
    static int coverHeight(const QString &cover);

    QWidget *poster() const { return _poster; }
    bool hasCode() const;
    MiniCodeRead *codeRead() const { return _codeRead; }
    // Takes the backend's answer: decoded when it is a PNG data address.
    void setCode(const std::optional<QString> &dataUrl);
    void copy();
    void saveTo(const QString &path);
    void save();

private:
    // The poster's cover, its foot (title, introduction, studio and code),
    // and the buttons under it.
    void _addPosterCover(QVBoxLayout *card);
    void _addPosterFoot(QVBoxLayout *card);
    void _addButtons(QVBoxLayout *column);
    void _report(const QString &text, bool good);

    Record _record;
    QWidget *_poster = nullptr;
    MiniCodeRead *_codeRead = nullptr;
};

} // namespace vantrel
