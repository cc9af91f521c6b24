#pragma once
// The picture window: the record's picture, sized to it.
#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;

class TFObraz : public QWidget {
    Q_OBJECT
public:
    explicit TFObraz(QWidget *parent = nullptr);

    QScrollArea *ScrollBox = nullptr;
    QLabel *Image11 = nullptr;

    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &image);
    // The window follows the size of later pictures (small pictures).
    bool AutoSize() const { return m_autoSize; }

    bool EverShown() const { return m_everShown; }

    void FormShow();
    void FitToPicture();

protected:
    void showEvent(QShowEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void SetClientSize(int w, int h);
    QImage m_picture;
    bool m_autoSize = false;
    bool m_everShown = false;
};

extern TFObraz *FObraz;
