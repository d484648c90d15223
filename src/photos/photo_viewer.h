// The borderless, topmost window that shows the check-in photos of one detail
// entry one at a time: downloads each photo (JPEG or PNG) over http or https,
// steps through them by the overlay, the wheel and double clicks, switches
// between a window and full screen and saves the downloaded bytes. Downloads
// never block the window: a new photo cancels the one still loading, so the
// caption and the picture shown always belong to the same photo.
#pragma once

#include "photo_links.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class UserFeedback;

class PhotoViewer : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMaxDownloadBytes = 20 * 1024 * 1024;
    static constexpr int DefaultDownloadTimeoutMs = 30 * 1000;

    // Messages go through `feedback`, which must outlive the viewer.
    explicit PhotoViewer(UserFeedback &feedback, QWidget *parent = nullptr);
    ~PhotoViewer() override;

    // A response larger than `maxBytes` or slower than `timeoutMs` in total
    // counts as a failed download.
    void setDownloadLimits(qint64 maxBytes, int timeoutMs);

    // Shows the first photo of `photoPart` ("*link@label*link@label…") with
    // `personName` leading the caption. An entry without photos hides the
    // viewer and says so.
    void open(const QString &personName, const QString &photoPart);
    // Loads photo `index` (1-based) of the current list.
    void showPhoto(int index);
    void showPrevious();
    void showNext();

    void setFullScreenMode(bool on);
    bool isFullScreenMode() const { return m_fullScreen; }

    // Asks for a folder, then saves as savePictureTo() does.
    void savePicture();
    // Writes the downloaded bytes of the shown photo into `folder` under a name
    // made from the caption; reports the outcome either way.
    bool savePictureTo(const QString &folder);

    // Hides the viewer, cancels a running download and empties the picture.
    void closeViewer();

    // The message shown while an import finishes, for example, must not sit
    // behind the viewer: callers take the topmost property away meanwhile.
    void setStaysOnTop(bool on);
    bool staysOnTop() const { return m_staysOnTop; }

    QString caption() const;
    QString statusText() const;
    int count() const { return int(m_items.size()); }
    int index() const { return m_index; }
    bool isPictureShown() const;
    // The picture as downloaded, and its size in pixels; empty while loading.
    QByteArray pictureBytes() const { return m_bytes; }
    QSize pictureSize() const { return m_image.size(); }
    // Where the picture is drawn, in the viewer's coordinates.
    QRect pictureRect() const { return m_pictureRect; }

Q_SIGNALS:
    void photoLoaded(int index);
    void photoFailed(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void startDownload(const QUrl &url);
    void abortDownload();
    void onReadyRead();
    void onRedirected(const QUrl &target);
    void onFinished();
    void failDownload();
    void showDecodedPicture(const QByteArray &bytes, const QImage &image);
    void fitPicture();
    void layoutControls();
    void updateOverlay(int x, const QRect &strip, int width);
    void showOverlay(bool forward, const QRect &globalStrip);
    void hideOverlay();
    // Greys out the entries that could not act now (保存图片 without a picture).
    void updateMenuEntries();
    void showContextMenu(const QPoint &globalPos);
    void tell(const QString &title, const QString &text, bool error);

    UserFeedback &m_feedback;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_requestUrl;
    QByteArray m_buffer;
    QTimer m_timeout;
    qint64 m_maxBytes = DefaultMaxDownloadBytes;
    int m_timeoutMs = DefaultDownloadTimeoutMs;

    QString m_personName;
    QList<PhotoItem> m_items;
    int m_index = 0;
    QByteArray m_bytes;
    QImage m_image;

    QLabel *m_caption = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_fullScreenAction = nullptr;
    QAction *m_windowedAction = nullptr;
    QAction *m_saveAction = nullptr;
    QWidget *m_overlay = nullptr;
    QPushButton *m_overlayButton = nullptr;
    bool m_overlayForward = false;

    QRect m_pictureRect;
    QRect m_savedGeometry;
    bool m_fullScreen = false;
    bool m_staysOnTop = true;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
