/*
 * A frameless, on-top window that shows one check-in photo at a time from a parsed list,
 * downloading each link within size, time and redirect limits and decoding only JPEG or PNG.
 * open() parses the photo part and calls showPhoto(), which resets the view to its loading state
 * and starts a request; onReadyRead, onRedirected and onFinished fill m_buffer until the reply
 * ends in showDecodedPicture() or failDownload(). fitPicture() sizes the window or the full screen
 * to the picture, and layoutControls() places the caption, close button, labels and a separate
 * translucent overlay window that serves as the previous/next strips. Mouse, wheel and
 * context-menu events on the child labels reach the viewer through eventFilter.
 */
#include "photo_viewer.h"

#include "user_feedback.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QWheelEvent>

namespace {

// The first text is shown by showPhoto and closeViewer while nothing is decoded, the second by
// failDownload.
const QString kLoading = QStringLiteral("图片载入中");
const QString kLoadFailed = QStringLiteral("加载失败，请重试！");

// Widths of the stepping strips at either side of the picture.
constexpr int kStripWidth = 100;
// Windowed size rules: landscape pictures at most 800 wide, portrait ones at
// most 600 high.
constexpr int kLandscapeWidth = 800;
constexpr int kPortraitHeight = 600;
constexpr int kCaptionHeight = 30;
// Passed to QNetworkRequest as the cap on hops; each hop is still judged by onRedirected.
constexpr int kMaxRedirects = 10;

// Proportional length, length × to / from, computed in 64 bits so large images cannot overflow int
// and never below 1. Example: scaled(900, 800, 1600) gives 450. A zero or negative from returns
// length unchanged.
int scaled(int length, int to, int from)
{
    return from > 0 ? qMax(1, int(qint64(length) * to / from)) : length;
}

} // namespace

PhotoViewer::PhotoViewer(UserFeedback &feedback, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_feedback(feedback)
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("photoViewer"));
    // Mouse tracking here and on the child labels makes move events arrive without a pressed
    // button, which the strip overlay needs.
    setMouseTracking(true);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("captionLabel"));
    m_caption->setMouseTracking(true);
    // The caption, picture and status labels are filtered by eventFilter for dragging, the strips,
    // the wheel and the context menu.
    m_caption->installEventFilter(this);

    m_close = new QPushButton(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFlat(true);
    connect(m_close, &QPushButton::clicked, this, &PhotoViewer::closeViewer);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("pictureBox"));
    m_picture->setScaledContents(true);
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);
    // Hidden until showDecodedPicture; until then the status label covers the same rectangle.
    m_picture->hide();

    m_status = new QLabel(kLoading, this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMouseTracking(true);
    m_status->installEventFilter(this);

    // The overlay is its own tool window, so its geometry is given in global coordinates; shown
    // without activating, it does not take focus from the viewer. Its opacity is 100 of 255.
    m_overlay = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_overlay->setObjectName(QStringLiteral("stepOverlay"));
    m_overlay->setAttribute(Qt::WA_ShowWithoutActivating);
    m_overlay->setWindowOpacity(100.0 / 255.0);
    m_overlayButton = new QPushButton(m_overlay);
    m_overlayButton->setObjectName(QStringLiteral("overlayButton"));
    connect(m_overlayButton, &QPushButton::clicked, this, [this] {
        // showOverlay sets m_overlayForward, so the single button steps in whichever direction the
        // strip now shown stands for.
        if (m_overlayForward)
            showNext();
        else
            showPrevious();
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pictureMenu"));
    m_fullScreenAction = m_menu->addAction(QStringLiteral("全屏浏览"));
    m_windowedAction = m_menu->addAction(QStringLiteral("小屏浏览"));
    m_menu->addSeparator();
    m_saveAction = m_menu->addAction(QStringLiteral("保存图片"));
    m_menu->addSeparator();
    QAction *exit = m_menu->addAction(QStringLiteral("退出"));
    // The viewer starts windowed, so only the full-screen entry is live; updateMenuEntries keeps
    // this pairing afterwards.
    m_windowedAction->setEnabled(false);
    // Nothing to save until a picture has arrived.
    m_saveAction->setEnabled(false);
    // Both entries toggle; only one is enabled at a time.
    connect(m_fullScreenAction, &QAction::triggered, this, [this] { setFullScreenMode(!m_fullScreen); });
    connect(m_windowedAction, &QAction::triggered, this, [this] { setFullScreenMode(!m_fullScreen); });
    connect(m_saveAction, &QAction::triggered, this, &PhotoViewer::savePicture);
    connect(exit, &QAction::triggered, this, [this] {
        // Leaves full screen first so the saved windowed geometry is restored before the window
        // hides.
        setFullScreenMode(false);
        closeViewer();
    });

    m_timeout.setSingleShot(true);
    // Single shot started by startDownload; when it fires, the current download ends as failed.
    connect(&m_timeout, &QTimer::timeout, this, &PhotoViewer::failDownload);

    // Initial window: 800 wide, a caption strip of 30 plus a 600-high picture area.
    resize(kLandscapeWidth, kCaptionHeight + kPortraitHeight);
    m_pictureRect = QRect(0, kCaptionHeight, kLandscapeWidth, kPortraitHeight);
    layoutControls();
}

PhotoViewer::~PhotoViewer()
{
    // Detaches and aborts a running reply so its signals no longer reach the viewer.
    abortDownload();
}

void PhotoViewer::setDownloadLimits(qint64 maxBytes, int timeoutMs)
{
    // The size limit is read at each check, so a new value also applies to a download in progress;
    // the timeout takes effect at the next startDownload.
    m_maxBytes = maxBytes;
    m_timeoutMs = timeoutMs;
}

QString PhotoViewer::caption() const
{
    return m_caption->text();
}

QString PhotoViewer::statusText() const
{
    return m_status->text();
}

bool PhotoViewer::isPictureShown() const
{
    // True only after a successful decode and until the next reset, which clears the image and
    // hides the label.
    return !m_picture->isHidden() && !m_image.isNull();
}

void PhotoViewer::open(const QString &personName, const QString &photoPart)
{
    const QList<PhotoItem> items = parsePhotoPart(photoPart);
    // An empty or separator-only photo part shows a message instead; an open viewer is closed so
    // it does not keep showing another person's photos.
    if (items.isEmpty()) {
        if (isVisible())
            closeViewer();
        m_feedback.showMessage(QStringLiteral("无照片"), QStringLiteral("未查找到签到照片"), MessageIcon::Information);
        return;
    }
    m_personName = personName;
    m_items = items;
    // Indices are 1-based throughout, matching the numbering in the caption.
    showPhoto(1);
}

void PhotoViewer::showPhoto(int index)
{
    // An index out of range is ignored, leaving the current photo and any running download
    // untouched.
    if (index < 1 || index > m_items.size())
        return;
    // The previous download ends and its bytes are cleared first, so Save can never write an older
    // photo under the new caption.
    abortDownload();
    m_index = index;
    m_bytes.clear();
    updateMenuEntries();
    m_image = QImage();
    m_picture->clear();
    m_picture->hide();
    m_status->setText(kLoading);
    m_status->show();

    const PhotoItem &item = m_items.at(index - 1);
    // Person name, the item's label, the total count and the 1-based position.
    m_caption->setText(m_personName + QLatin1Char(' ') + item.label + QStringLiteral(" 共") + QString::number(count())
                       + QStringLiteral("张照片，第") + QString::number(index) + QStringLiteral("张"));
    // Shown before the request so the loading text is visible while waiting.
    if (isHidden())
        show();

    const QUrl url = photoUrl(item.link);
    // A link that photoUrl rejects fails at once without a request, showing the failure text and
    // emitting photoFailed.
    if (!url.isValid()) {
        failDownload();
        return;
    }
    startDownload(url);
}

void PhotoViewer::showPrevious()
{
    if (m_index > 1)
        showPhoto(m_index - 1);
    else
        tell(QStringLiteral("提示"), QStringLiteral("已是第一张图片"), false);
}

void PhotoViewer::showNext()
{
    if (m_index < count())
        showPhoto(m_index + 1);
    else
        tell(QStringLiteral("提示"), QStringLiteral("已是最后一张图片"), false);
}

void PhotoViewer::startDownload(const QUrl &url)
{
    QNetworkRequest request(url);
    // Under this policy Qt waits for redirectAllowed at each hop; onRedirected emits it only after
    // isAllowedRedirect passes.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // The hop the next redirect is judged against.
    m_requestUrl = url;
    m_buffer.clear();
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &PhotoViewer::onReadyRead);
    connect(reply, &QNetworkReply::redirected, this, &PhotoViewer::onRedirected);
    connect(reply, &QNetworkReply::finished, this, &PhotoViewer::onFinished);
    // An announced Content-Length above the limit fails the download before the body is read; a
    // missing or unparsable header leaves the check to onReadyRead's running count.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > m_maxBytes)
            failDownload();
    });
    // One timeout covers the whole request, redirects included, since onRedirected does not
    // restart it.
    m_timeout.start(m_timeoutMs);
}

void PhotoViewer::abortDownload()
{
    m_timeout.stop();
    // The pointer is cleared and the reply disconnected before abort(), which emits finished;
    // otherwise onFinished would treat the abort as a result. deleteLater defers deletion past
    // signals still being delivered.
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_buffer.clear();
}

void PhotoViewer::onReadyRead()
{
    // Signals from a reply that is no longer current are ignored.
    if (!m_reply || sender() != m_reply)
        return;
    m_buffer += m_reply->readAll();
    // Counted as data arrives, so a body without an announced length still stops at m_maxBytes.
    if (m_buffer.size() > m_maxBytes)
        failDownload();
}

void PhotoViewer::onRedirected(const QUrl &target)
{
    QNetworkReply *reply = m_reply.data();
    if (!reply || sender() != reply)
        return;
    if (!isAllowedRedirect(m_requestUrl, target)) {
        failDownload();
        return;
    }
    // Each hop is judged against the one before, so a chain cannot step
    // down from https either.
    m_requestUrl = target;
    // Any body of the redirect response is dropped so it does not precede the final picture's
    // bytes.
    m_buffer.clear();
    Q_EMIT reply->redirectAllowed();
}

void PhotoViewer::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply || sender() != reply)
        return;
    m_timeout.stop();
    m_buffer += reply->readAll();
    // A status of 0 (no HTTP status) fails the 2xx test, as do error pages and an unfollowed
    // redirect.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && !m_buffer.isEmpty()
                    && m_buffer.size() <= m_maxBytes;
    // The reply is detached and released before decoding, so a later failDownload finds nothing to
    // abort.
    const QByteArray bytes = m_buffer;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    m_buffer.clear();
    if (!ok) {
        failDownload();
        return;
    }

    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    // Phone photos are often stored sideways with an orientation tag.
    reader.setAutoTransform(true);
    // The format is detected from the content, not from the link; anything other than JPEG or PNG
    // is refused without decoding.
    const QByteArray format = reader.format();
    QImage image;
    if (format == "jpeg" || format == "png")
        image = reader.read();
    if (image.isNull()) {
        failDownload();
        return;
    }
    // The bytes are kept as received, so Save writes the original file and not the rotated image.
    showDecodedPicture(bytes, image);
}

void PhotoViewer::failDownload()
{
    // Reached from the timeout, both size checks, a refused redirect, a failed reply and an
    // unusable link; the caption and index stay, so the user can still step on.
    abortDownload();
    m_bytes.clear();
    updateMenuEntries();
    m_image = QImage();
    m_picture->clear();
    m_picture->hide();
    m_status->setText(kLoadFailed);
    m_status->show();
    Q_EMIT photoFailed(m_index);
}

void PhotoViewer::showDecodedPicture(const QByteArray &bytes, const QImage &image)
{
    m_bytes = bytes;
    m_image = image;
    updateMenuEntries();
    // The label scales its contents, so the pixmap stretches to whatever rectangle fitPicture
    // chooses.
    m_picture->setPixmap(QPixmap::fromImage(image));
    fitPicture();
    m_status->hide();
    m_picture->show();
    Q_EMIT photoLoaded(m_index);
}

void PhotoViewer::fitPicture()
{
    // Without a picture only the controls are placed; the window keeps its size.
    if (m_image.isNull()) {
        layoutControls();
        return;
    }
    const int w = m_image.width();
    const int h = m_image.height();
    // A square picture counts as portrait.
    const bool landscape = h < w;

    if (m_fullScreen) {
        const QRect screenRect = screen() ? screen()->geometry() : geometry();
        const int sw = screenRect.width();
        const int sh = screenRect.height();
        // Scaled to the screen's width (landscape) or height (portrait); a
        // picture that would then overflow the other way is fitted to it.
        int dw = landscape ? sw : scaled(w, sh, h);
        // Example on a 1920×1080 screen: a 1200×1000 picture first gets 1920×1600; 1600 exceeds
        // 1080, so it becomes scaled(1200, 1080, 1000) = 1296 wide and 1080 high, centred at x
        // 312.
        int dh = landscape ? scaled(h, sw, w) : sh;
        if (dh > sh) {
            dw = scaled(w, sh, h);
            dh = sh;
        }
        if (dw > sw) {
            dh = scaled(h, sw, w);
            dw = sw;
        }
        m_pictureRect = QRect((sw - dw) / 2, (sh - dh) / 2, dw, dh);
        layoutControls();
        return;
    }

    const int areaWidth = width();
    const int areaHeight = height() - kCaptionHeight;
    int windowWidth = width();
    int dw = w;
    int dh = h;
    // A landscape picture wider than 800 or than the current window becomes 800 wide, e.g.
    // 1600×900 becomes 800×450 in an 800×480 window.
    if (landscape && (w > kLandscapeWidth || w > areaWidth)) {
        dw = kLandscapeWidth;
        dh = scaled(h, kLandscapeWidth, w);
        windowWidth = kLandscapeWidth;
    } else if (!landscape && (h > kPortraitHeight || h > areaHeight)) {
        dh = kPortraitHeight;
        dw = scaled(w, kPortraitHeight, h);
        windowWidth = kPortraitHeight;
    }
    m_pictureRect = QRect((windowWidth - dw) / 2, kCaptionHeight, dw, dh);
    // A picture within the bounds keeps its size and the current window width; the window height
    // always follows the picture.
    resize(windowWidth, kCaptionHeight + dh);
    layoutControls();
}

void PhotoViewer::layoutControls()
{
    // The close button is a 30×30 square at the top right and the caption takes the rest of that
    // strip; both are hidden in full screen.
    const int buttonWidth = kCaptionHeight;
    m_close->setGeometry(width() - buttonWidth, 0, buttonWidth, kCaptionHeight);
    m_caption->setGeometry(0, 0, width() - buttonWidth, kCaptionHeight);
    m_caption->setVisible(!m_fullScreen);
    m_close->setVisible(!m_fullScreen);
    // Before a picture arrives the status label fills the area below the caption, or the whole
    // window in full screen; qMax keeps the height at least 1.
    if (m_image.isNull() && !m_fullScreen)
        m_pictureRect = QRect(0, kCaptionHeight, width(), qMax(1, height() - kCaptionHeight));
    else if (m_image.isNull())
        m_pictureRect = rect();
    m_picture->setGeometry(m_pictureRect);
    m_status->setGeometry(m_pictureRect);
    // A shown overlay follows the viewer when it changes size (a portrait
    // photo after a landscape one): it moves to the same side's strip of the
    // new picture instead of staying where the old, wider picture was.
    if (m_overlay && !m_overlay->isHidden()) {
        const QPoint origin = mapToGlobal(m_pictureRect.topLeft());
        // A picture narrower than 100 gets a strip as wide as the picture.
        const int strip = qMin(kStripWidth, m_pictureRect.width());
        const int x = m_overlayForward ? origin.x() + m_pictureRect.width() - strip : origin.x();
        showOverlay(m_overlayForward, QRect(x, origin.y(), strip, m_pictureRect.height()));
    }
}

void PhotoViewer::setFullScreenMode(bool on)
{
    if (on == m_fullScreen)
        return;
    // A shown strip belongs to the old geometry, so it is hidden before switching.
    hideOverlay();
    if (on) {
        // The windowed geometry is stored first, so leaving full screen puts the window back where
        // it was.
        m_savedGeometry = geometry();
        m_fullScreen = true;
        const QRect screenRect = screen() ? screen()->geometry() : geometry();
        setGeometry(screenRect);
    } else {
        m_fullScreen = false;
        setGeometry(m_savedGeometry);
    }
    m_fullScreenAction->setEnabled(!m_fullScreen);
    m_windowedAction->setEnabled(m_fullScreen);
    // Refitted after the geometry change because the sizing rules differ between the two modes.
    fitPicture();
}

void PhotoViewer::savePicture()
{
    hideOverlay();
    // Stay-on-top is lifted while the folder dialog is open so the viewer cannot cover it, then
    // restored.
    const bool onTop = m_staysOnTop;
    if (onTop)
        setStaysOnTop(false);
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择保存图片的文件夹："));
    if (onTop)
        setStaysOnTop(true);
    if (!folder.isEmpty())
        savePictureTo(folder);
}

bool PhotoViewer::savePictureTo(const QString &folder)
{
    // The name comes from the current caption through savedPhotoFileName, so it stays a single
    // name inside the chosen folder.
    const QString path = QDir(folder).absoluteFilePath(savedPhotoFileName(caption()));
    bool saved = false;
    // Nothing is written without downloaded bytes or when the folder no longer exists. QSaveFile
    // writes to a temporary file and only commit replaces the target, so a short write leaves no
    // partial picture.
    if (!m_bytes.isEmpty() && QFileInfo(folder).isDir()) {
        QSaveFile file(path);
        saved = file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size() && file.commit();
    }
    if (saved)
        tell(QStringLiteral("已保存"), QStringLiteral("图片已成功保存至：") + QDir::toNativeSeparators(path), false);
    else
        tell(QStringLiteral("保存失败"), QStringLiteral("图片保存失败，请重试！"), true);
    return saved;
}

void PhotoViewer::closeViewer()
{
    // Returns the viewer to its initial hidden, loading state, so the next open starts without the
    // previous photo.
    abortDownload();
    hideOverlay();
    hide();
    m_bytes.clear();
    updateMenuEntries();
    m_image = QImage();
    m_picture->clear();
    m_picture->hide();
    m_status->setText(kLoading);
    m_status->show();
}

void PhotoViewer::setStaysOnTop(bool on)
{
    m_staysOnTop = on;
    // m_staysOnTop records the request even when the flag already matches, so tell and savePicture
    // restore the right state.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing a window flag hides the window; show it again where it was.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void PhotoViewer::tell(const QString &title, const QString &text, bool error)
{
    hideOverlay();
    const bool onTop = m_staysOnTop;
    if (onTop)
        setStaysOnTop(false);
    // The message box, like the folder dialog, is shown with stay-on-top lifted.
    m_feedback.showMessage(title, text, error ? MessageIcon::Error : MessageIcon::Information);
    if (onTop)
        setStaysOnTop(true);
}

void PhotoViewer::updateMenuEntries()
{
    m_fullScreenAction->setEnabled(!m_fullScreen);
    m_windowedAction->setEnabled(m_fullScreen);
    // Save is enabled exactly when downloaded bytes are held.
    m_saveAction->setEnabled(!m_bytes.isEmpty());
}

void PhotoViewer::showContextMenu(const QPoint &globalPos)
{
    // Entries are refreshed and the overlay hidden before the blocking exec, which returns once
    // the menu closes.
    updateMenuEntries();
    hideOverlay();
    m_menu->exec(globalPos);
}

void PhotoViewer::showOverlay(bool forward, const QRect &globalStrip)
{
    m_overlayForward = forward;
    m_overlayButton->setText(forward ? QStringLiteral("下一张") : QStringLiteral("上一张"));
    m_overlay->setGeometry(globalStrip);
    m_overlayButton->setGeometry(0, 0, globalStrip.width(), globalStrip.height());
    if (m_overlay->isHidden())
        m_overlay->show();
}

void PhotoViewer::hideOverlay()
{
    if (m_overlay && !m_overlay->isHidden())
        m_overlay->hide();
}

// `x` is the mouse position within a band of `width` pixels whose rectangle,
// in viewer coordinates, is `band`; the strips are that band's outer 100
// pixels, as high as the picture.
void PhotoViewer::updateOverlay(int x, const QRect &band, int width)
{
    // The strip's height and top always follow the picture, whatever band x came from. With a band
    // 800 wide, x below 100 shows the back strip at the band's left edge, x above 700 the forward
    // strip at its right edge, and anything between hides it.
    const int top = mapToGlobal(m_pictureRect.topLeft()).y();
    const int height = m_pictureRect.height();
    const QPoint origin = mapToGlobal(band.topLeft());
    if (x < kStripWidth)
        showOverlay(false, QRect(origin.x(), top, qMin(kStripWidth, width), height));
    else if (x > width - kStripWidth)
        showOverlay(true, QRect(origin.x() + width - kStripWidth, top, kStripWidth, height));
    else
        hideOverlay();
}

bool PhotoViewer::eventFilter(QObject *watched, QEvent *event)
{
    const bool onPicture = watched == m_picture || watched == m_status;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // On the picture, double-clicking its left 100 pixels steps back, its right 100 steps
        // forward, and the middle toggles full screen.
        if (watched == m_picture) {
            const int x = static_cast<QMouseEvent *>(event)->position().toPoint().x();
            if (x < kStripWidth)
                showPrevious();
            else if (x > m_picture->width() - kStripWidth)
                showNext();
            else
                setFullScreenMode(!m_fullScreen);
            return true;
        }
        break;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == m_picture) {
            // Over the picture, x is already in the picture's own coordinates, so the band is the
            // picture rectangle.
            updateOverlay(mouse->position().toPoint().x(), m_pictureRect, m_pictureRect.width());
        } else if (watched == m_caption && m_dragging) {
            // The window follows the cursor, keeping the offset taken from the frame at the press.
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        } else {
            // Over the caption or the status label, x is mapped into viewer coordinates and judged
            // against the whole window.
            const int x = static_cast<QWidget *>(watched)->mapTo(this, mouse->position().toPoint()).x();
            updateOverlay(x, rect(), width());
        }
        // Handled here: passed on to the window, the move would be judged
        // again against the window's strips.
        return true;
    }
    case QEvent::MouseButtonPress:
        // Dragging starts only from the caption, with the left button and outside full screen.
        if (watched == m_caption && !m_fullScreen
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragOffset = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_caption && m_dragging) {
            m_dragging = false;
            return true;
        }
        break;
    case QEvent::Wheel:
        // Over the picture, the caption or the status label, as over the window.
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    case QEvent::ContextMenu:
        if (onPicture) {
            showContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PhotoViewer::mouseMoveEvent(QMouseEvent *event)
{
    // Moves over the viewer's own area, outside the filtered labels, judge x against the whole
    // window.
    updateOverlay(event->position().toPoint().x(), rect(), width());
    QWidget::mouseMoveEvent(event);
}

void PhotoViewer::wheelEvent(QWheelEvent *event)
{
    // A positive delta steps back; anything else, zero included, steps forward. At either end
    // tell() shows a notice instead.
    const int distance = event->angleDelta().y();
    if (distance > 0)
        showPrevious();
    else
        showNext();
    event->accept();
}

void PhotoViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void PhotoViewer::moveEvent(QMoveEvent *event)
{
    // The overlay is a separate window and does not move with the viewer; the next mouse move
    // shows it again.
    hideOverlay();
    QWidget::moveEvent(event);
}

void PhotoViewer::hideEvent(QHideEvent *event)
{
    hideOverlay();
    QWidget::hideEvent(event);
}

void PhotoViewer::closeEvent(QCloseEvent *event)
{
    // The viewer lives as long as the main window; closing only hides it.
    closeViewer();
    // Ignoring the close keeps the widget, its network manager and its items alive for the next
    // open.
    event->ignore();
}
