/*
 * Tests PhotoViewer and its link helpers against a small HTTP server that runs on the loopback
 * interface inside the test process. The pure helpers are checked from data tables: photo-part
 * parsing, URL normalisation, the redirect rule and saved file names. The viewer tests open a
 * photo part whose links point at PhotoServer, then wait on photoLoaded or photoFailed. After that
 * they inspect the caption, layout, menus, overlay and the messages that RecordingFeedback
 * captured. initTestCase registers the routes once, so every test shares one server, its routes
 * and its request log. The QSignalSpy waits spin the event loop, which is what lets both the
 * server sockets and the viewer's downloads make progress.
 */
#include "photo_links.h"
#include "photo_viewer.h"
#include "recording_feedback.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QNetworkProxy>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Returns a solid-colour picture encoded by Qt's image writer for the given format name, such as
// JPEG, PNG or GIF, so the server can serve real picture bytes. If the writer fails, the result is
// empty; initTestCase checks the JPEG and PNG results by their leading bytes.
QByteArray encodedImage(int width, int height, const char *format, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, and it must be opened for writing before save() can
    // use it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A tiny HTTP/1.0-style server on 127.0.0.1 for the viewer: every path answers
// with a fixed response, except held paths, whose requests stay unanswered
// until the test releases them.
class PhotoServer : public QObject
{
public:
    // head must end each header with CRLF, because respond() adds only the single blank line that
    // separates head from body.
    struct Response
    {
        QByteArray head; // status line and headers, without the blank line
        QByteArray body;
    };

    // Hooks readyRead for every accepted socket and binds the listening port; the result is false
    // if binding fails.
    bool listen()
    {
        // One newConnection signal can stand for several queued sockets, so the loop drains all of
        // them.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
        });
        // No port is given, so the system picks a free one; url() is only meaningful after this
        // has succeeded.
        return m_server.listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path) const
    {
        // path is appended directly after the port, so it must start with a slash, as every route
        // here does.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Stores a canned response for path; a later call for the same path replaces it. "Connection:
    // close" together with the disconnect in respond() marks where the body ends, so even with
    // announceLength false the client still receives a complete body.
    void answer(const QString &path, int status, const QByteArray &type, const QByteArray &body,
                const QByteArray &extraHeaders = QByteArray(), bool announceLength = true)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n";
        if (!type.isEmpty())
            head += "Content-Type: " + type + "\r\n";
        if (announceLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        // extraHeaders follow the generated headers verbatim, so each one must already end in
        // CRLF.
        m_routes.insert(path, {head + extraHeaders, body});
    }
    void redirect(const QString &path, const QByteArray &location)
    {
        // A 302 with no type and an announced length of 0. location is passed through as raw
        // bytes, so it can be absolute, relative or use another scheme, and the routes below use
        // all three.
        answer(path, 302, QByteArray(), QByteArray(), "Location: " + location + "\r\n");
    }
    // Registers an empty list so that onRequest parks every later request for path instead of
    // answering it. Nothing removes the entry, so the path stays held for the rest of the run.
    void hold(const QString &path) { m_held.insert(path, {}); }

    // Answers the held requests of `path` with the response of `asPath`.
    void release(const QString &path, const QString &asPath)
    {
        // Sockets whose object is gone, or that the client has already closed, are skipped. The
        // list is left as it is after answering.
        for (const QPointer<QTcpSocket> &socket : m_held.value(path)) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                respond(socket, m_routes.value(asPath));
        }
    }
    // True when every held request of `path` has been dropped by the client.
    bool heldRequestsAbandoned(const QString &path) const
    {
        // With nothing held for path, the loop body never runs and the result is true.
        for (const QPointer<QTcpSocket> &socket : m_held.value(path)) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    }
    const QStringList &requests() const { return m_requests; }

private:
    // Collects bytes per socket until the header terminator arrives, then routes on the request
    // target alone; any request body is ignored. For example, "GET /a.jpg HTTP/1.1" splits on
    // spaces into three parts, and part 1 is "/a.jpg". Every completed request is logged before
    // routing, so held requests are counted too.
    void onRequest(QTcpSocket *socket)
    {
        // operator[] creates an empty buffer on a socket's first read, so partial heads survive
        // across readyRead signals.
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        // A request line without a space yields an empty path, which ends up in the 404 branch
        // unless an empty route exists.
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        m_pending.remove(socket);
        m_requests.append(path);
        if (m_held.contains(path)) {
            m_held[path].append(socket);
            return;
        }
        if (!m_routes.contains(path)) {
            // The 9 in Content-Length is the byte count of the "not found" body.
            respond(socket, {"HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 9\r\n", "not found"});
            return;
        }
        respond(socket, m_routes.value(path));
    }
    // Writes the head, the blank line and the body in one piece. disconnectFromHost closes only
    // after the pending data is written, which ends close-delimited bodies cleanly.
    static void respond(QTcpSocket *socket, const Response &response)
    {
        socket->write(response.head + "\r\n" + response.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    // Guarded pointers, so release() and heldRequestsAbandoned() can tell when a socket object has
    // been destroyed.
    QHash<QString, QList<QPointer<QTcpSocket>>> m_held;
    // Keyed by raw pointer. An entry is removed once its head is complete; sockets that close
    // earlier leave their entry behind.
    QHash<QTcpSocket *, QByteArray> m_pending;
    // Grows across all tests in run order and is never cleared.
    QStringList m_requests;
};

// Records, with every message, whether the viewer was topmost at that moment.
class TopmostRecordingFeedback : public RecordingFeedback
{
public:
    // Set after the viewer is built, because the feedback object has to exist before it is passed
    // to the viewer. While it is null, nothing is sampled.
    const PhotoViewer *viewer = nullptr;
    // One entry per message, in the order the messages were shown.
    QList<bool> topmostDuringMessage;

    // The flag is sampled before forwarding, so each entry reflects the window state at the moment
    // the message appears.
    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        if (viewer)
            topmostDuringMessage.append(viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        RecordingFeedback::showMessage(title, text, icon);
    }
};

// Sends one synthetic wheel event to the centre of target with angleDelta y = distance and no
// pixel delta. The tests use 120 for one notch away from the user and -120 for one notch toward
// them. sendEvent delivers it synchronously, so no wait is needed afterwards.
void wheel(QWidget *target, int distance)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, distance), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Upper bound for every wait; spies and QTRY macros return as soon as their condition holds.
constexpr int kLongWaitMs = 20000;

} // namespace

// Slots run in declaration order, and they share m_server and its request log.
class TestPhotoViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Each _data slot feeds the rows of the slot with the same name that follows it.
    void photoPartParsing_data();
    void photoPartParsing();
    void fetchedAddress_data();
    void fetchedAddress();
    void redirectRule_data();
    void redirectRule();
    void savedFileName_data();
    void savedFileName();

    // These tests drive a real PhotoViewer against m_server.
    void download_data();
    void download();
    void slowServerTimesOutWithoutBlocking();
    void overlappingDownloadsKeepCaptionAndPictureTogether();
    void entryWithoutPhotos_data();
    void entryWithoutPhotos();
    void captionAndStepping();
    void overlayStaysWithAResizedViewer();
    void doubleClickStripsAndFullScreen();
    void closing_data();
    void closing();
    void windowedLayout_data();
    void windowedLayout();
    void savingWritesTheBytesAsDownloaded();
    void savingFailures_data();
    void savingFailures();

private:
    // Builds a two-item photo part for the JPEG and PNG routes.
    QString twoPhotos() const;
    // Opens photoPart under a fixed name and reports whether photoLoaded came before the long
    // timeout.
    bool openAndWait(PhotoViewer &viewer, const QString &photoPart);

    PhotoServer m_server;
    // Encoded bytes, kept so tests can compare them with what the viewer holds.
    QByteArray m_jpeg; // landscape 1000 x 500
    QByteArray m_png;  // portrait 300 x 900
    QByteArray m_smallPng; // 200 x 100
};

// Runs once before every other slot, so the routes below are fixed for the whole run.
void TestPhotoViewer::initTestCase()
{
    // Nothing here may leave the machine, not even through a configured proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Must succeed before any url() call, because redirects and test parts embed the chosen port.
    QVERIFY(m_server.listen());
    m_jpeg = encodedImage(1000, 500, "JPEG", Qt::darkGreen);
    m_png = encodedImage(300, 900, "PNG", Qt::blue);
    m_smallPng = encodedImage(200, 100, "PNG", Qt::red);
    // Checks the leading bytes to confirm the JPEG and PNG writers actually produced data.
    QVERIFY(m_jpeg.startsWith("\xff\xd8"));
    QVERIFY(m_png.startsWith("\x89PNG"));

    m_server.answer(QStringLiteral("/a.jpg"), 200, "image/jpeg", m_jpeg);
    m_server.answer(QStringLiteral("/b.png"), 200, "image/png", m_png);
    m_server.answer(QStringLiteral("/small.png"), 200, "image/png", m_smallPng);
    m_server.answer(QStringLiteral("/c.gif"), 200, "image/gif", encodedImage(50, 20, "GIF", Qt::red));
    m_server.answer(QStringLiteral("/text"), 200, "text/plain", "no picture here");
    m_server.answer(QStringLiteral("/error.jpg"), 500, "image/jpeg", m_jpeg);
    // The body is the PNG followed by m_jpeg.size() + 256 KiB of zeros. That exceeds download()'s
    // bound of max(JPEG, PNG) + 1024 by at least the 256 KiB.
    m_server.answer(QStringLiteral("/big.png"), 200, "image/png", m_png + QByteArray(m_jpeg.size() + 256 * 1024, '\0'));
    // The same oversized body, but without Content-Length, so it ends only when the connection
    // closes; its row also expects failure.
    m_server.answer(QStringLiteral("/big-unannounced.png"), 200, "image/png", m_png + QByteArray(m_jpeg.size() + 256 * 1024, '\0'),
                    QByteArray(), false);
    // The absolute redirect target includes the server's own port.
    m_server.redirect(QStringLiteral("/to-png"), m_server.url(QStringLiteral("/b.png")).toLatin1());
    m_server.redirect(QStringLiteral("/to-png-relative"), "/b.png");
    m_server.redirect(QStringLiteral("/to-ftp"), "ftp://127.0.0.1/b.png");
    m_server.redirect(QStringLiteral("/to-file"), "file:///etc/hostname");
    // Requests for /slow.jpg go unanswered unless release() is called.
    m_server.hold(QStringLiteral("/slow.jpg"));
}

QString TestPhotoViewer::twoPhotos() const
{
    // Each item is '*', then a link, '@' and a label; the label ends up in the caption.
    return QStringLiteral("*") + m_server.url(QStringLiteral("/a.jpg")) + QStringLiteral("@2026-11-05-08:50:00*")
           + m_server.url(QStringLiteral("/b.png")) + QStringLiteral("@2026-11-05-18:30:00");
}

bool TestPhotoViewer::openAndWait(PhotoViewer &viewer, const QString &photoPart)
{
    // The spy exists before open(), so a signal emitted during open() is not missed.
    QSignalSpy loaded(&viewer, &PhotoViewer::photoLoaded);
    // The doubled space in the name is kept verbatim in captions and removed in saved file names.
    viewer.open(QStringLiteral("张  三"), photoPart);
    return loaded.wait(kLongWaitMs);
}

void TestPhotoViewer::photoPartParsing_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("two items") << QStringLiteral("*http://h/a.jpg@2026-11-05-08:50:00*https://h/b.png@2026-11-05-18:30:00")
                               << QStringList{QStringLiteral("http://h/a.jpg"), QStringLiteral("https://h/b.png")}
                               << QStringList{QStringLiteral("2026-11-05-08:50:00"), QStringLiteral("2026-11-05-18:30:00")};
    QTest::newRow("empty items ignored") << QStringLiteral("**http://h/a.jpg@x**")
                                         << QStringList{QStringLiteral("http://h/a.jpg")} << QStringList{QStringLiteral("x")};
    // The label is whatever follows the last '@', so the user-info '@' stays inside the link.
    QTest::newRow("at sign inside the link") << QStringLiteral("*http://user@h/a.jpg@2026-11-05-08:50:00")
                                             << QStringList{QStringLiteral("http://user@h/a.jpg")}
                                             << QStringList{QStringLiteral("2026-11-05-08:50:00")};
    // A missing label parses as a null string.
    QTest::newRow("no label") << QStringLiteral("*http://h/a.jpg") << QStringList{QStringLiteral("http://h/a.jpg")}
                              << QStringList{QString()};
    // An empty part gives no items at all.
    QTest::newRow("nothing") << QString() << QStringList() << QStringList();
}

void TestPhotoViewer::photoPartParsing()
{
    QFETCH(QString, part);
    QFETCH(QStringList, links);
    QFETCH(QStringList, labels);
    // Items are split into parallel lists, so both order and contents are compared.
    const QList<PhotoItem> items = parsePhotoPart(part);
    QStringList gotLinks;
    QStringList gotLabels;
    for (const PhotoItem &item : items) {
        gotLinks.append(item.link);
        gotLabels.append(item.label);
    }
    QCOMPARE(gotLinks, links);
    QCOMPARE(gotLabels, labels);
}

void TestPhotoViewer::fetchedAddress_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");

    QTest::newRow("http stays") << QStringLiteral("http://img.example.com/a.jpg") << QStringLiteral("http://img.example.com/a.jpg");
    QTest::newRow("https is not downgraded") << QStringLiteral("https://img.example.com/a.jpg?x=1")
                                             << QStringLiteral("https://img.example.com/a.jpg?x=1");
    // The scheme is lower-cased, and a bare host further down gets http.
    QTest::newRow("scheme case") << QStringLiteral("HTTPS://img.example.com/a.jpg") << QStringLiteral("https://img.example.com/a.jpg");
    QTest::newRow("no scheme is http") << QStringLiteral("img.example.com/a.jpg") << QStringLiteral("http://img.example.com/a.jpg");
    // Rows with an empty expected URL require photoUrl to return an invalid QUrl: other schemes,
    // no host, or no input.
    QTest::newRow("ftp refused") << QStringLiteral("ftp://img.example.com/a.jpg") << QString();
    QTest::newRow("file refused") << QStringLiteral("file:///etc/passwd") << QString();
    QTest::newRow("javascript refused") << QStringLiteral("javascript:alert(1)") << QString();
    QTest::newRow("no host") << QStringLiteral("http:///a.jpg") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestPhotoViewer::fetchedAddress()
{
    QFETCH(QString, link);
    QFETCH(QString, url);
    const QUrl fetched = photoUrl(link);
    // Validity must match whether a URL is expected; the text is compared only when one is.
    QCOMPARE(fetched.isValid(), !url.isEmpty());
    if (!url.isEmpty())
        QCOMPARE(fetched.toString(), url);
}

void TestPhotoViewer::redirectRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");

    // Accepted targets are http or https, and https is not allowed to fall back to http.
    QTest::newRow("http to http") << "http://a/x.jpg" << "http://b/y.jpg" << true;
    QTest::newRow("http to https") << "http://a/x.jpg" << "https://b/y.jpg" << true;
    QTest::newRow("https to https") << "https://a/x.jpg" << "https://b/y.jpg" << true;
    QTest::newRow("https down to http") << "https://a/x.jpg" << "http://a/x.jpg" << false;
    QTest::newRow("to ftp") << "http://a/x.jpg" << "ftp://a/x.jpg" << false;
    QTest::newRow("to file") << "http://a/x.jpg" << "file:///etc/passwd" << false;
    QTest::newRow("to data") << "http://a/x.jpg" << "data:image/png;base64,AAAA" << false;
}

void TestPhotoViewer::redirectRule()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
}

void TestPhotoViewer::savedFileName_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fileName");

    // Spaces and the punctuation shown are dropped, and ".jpg" is appended.
    QTest::newRow("caption of a photo") << QStringLiteral("张  三 2026-11-05-08:50:00 共2张照片，第1张")
                                        << QStringLiteral("张三20261105085000共2张照片第1张.jpg");
    // Slash and backslash become '_' while dots stay, so the name holds no path separator.
    QTest::newRow("separators cannot leave the folder") << QStringLiteral("../../x/y\\z 共1张照片，第1张")
                                                        << QStringLiteral(".._.._x_y_z共1张照片第1张.jpg");
    QTest::newRow("refused characters") << QStringLiteral("a<b>c\"d|e?f*g\th") << QStringLiteral("a_b_c_d_e_f_g_h.jpg");
    // A name made only of dots is replaced by the fixed default name shown.
    QTest::newRow("dots alone") << QStringLiteral("..") << QStringLiteral("签到照片.jpg");
    QTest::newRow("device name") << QStringLiteral("con") << QStringLiteral("_con.jpg");
    // The name is cut to 120 characters before the extension: 300 'x' become 120 'x' plus ".jpg".
    QTest::newRow("bounded length") << QString(300, QLatin1Char('x')) << QString(120, QLatin1Char('x')) + QStringLiteral(".jpg");
}

void TestPhotoViewer::savedFileName()
{
    QFETCH(QString, caption);
    QFETCH(QString, fileName);
    QCOMPARE(savedPhotoFileName(caption), fileName);
}

void TestPhotoViewer::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QSize>("size");

    QTest::newRow("jpeg") << QStringLiteral("/a.jpg") << true << QSize(1000, 500);
    QTest::newRow("png") << QStringLiteral("/b.png") << true << QSize(300, 900);
    QTest::newRow("redirect to http is followed") << QStringLiteral("/to-png") << true << QSize(300, 900);
    QTest::newRow("relative redirect is followed") << QStringLiteral("/to-png-relative") << true << QSize(300, 900);
    // Failures show no picture.
    QTest::newRow("404") << QStringLiteral("/missing.jpg") << false << QSize();
    QTest::newRow("server error with a picture body") << QStringLiteral("/error.jpg") << false << QSize();
    QTest::newRow("not a picture") << QStringLiteral("/text") << false << QSize();
    QTest::newRow("neither jpeg nor png") << QStringLiteral("/c.gif") << false << QSize();
    QTest::newRow("redirect to ftp") << QStringLiteral("/to-ftp") << false << QSize();
    QTest::newRow("redirect to file") << QStringLiteral("/to-file") << false << QSize();
    QTest::newRow("announced body over the bound") << QStringLiteral("/big.png") << false << QSize();
    QTest::newRow("streamed body over the bound") << QStringLiteral("/big-unannounced.png") << false << QSize();
}

void TestPhotoViewer::download()
{
    QFETCH(QString, path);
    QFETCH(bool, loaded);
    QFETCH(QSize, size);

    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    // A byte bound of max(JPEG, PNG) + 1024 admits every real picture route but not the two padded
    // ones.
    viewer.setDownloadLimits(qMax(m_jpeg.size(), m_png.size()) + 1024, kLongWaitMs);
    QSignalSpy ok(&viewer, &PhotoViewer::photoLoaded);
    QSignalSpy failed(&viewer, &PhotoViewer::photoFailed);
    viewer.open(QStringLiteral("张  三"), QStringLiteral("*") + m_server.url(path) + QStringLiteral("@label"));
    // open() shows the viewer in its loading state before any answer arrives.
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.statusText(), QStringLiteral("图片载入中"));
    QVERIFY(!viewer.isPictureShown());
    // "保存图片" is offered only with a picture to save.
    QAction *save = nullptr;
    // Finds the save entry by its text; the test assumes a menu named pictureMenu exists.
    for (QAction *action : viewer.findChild<QMenu *>(QStringLiteral("pictureMenu"))->actions()) {
        if (action->text() == QStringLiteral("保存图片"))
            save = action;
    }
    QVERIFY(save && !save->isEnabled());

    // Exactly one outcome signal is expected per row, whichever it is.
    QTRY_VERIFY_WITH_TIMEOUT(ok.size() + failed.size() == 1, kLongWaitMs);
    QCOMPARE(ok.size(), loaded ? 1 : 0);
    QCOMPARE(viewer.isPictureShown(), loaded);
    QCOMPARE(save->isEnabled(), loaded);
    if (loaded)
        QCOMPARE(viewer.pictureSize(), size);
    else
        QVERIFY(viewer.pictureSize().isEmpty());
    // A failure puts the failure text in the visible status label and keeps no bytes.
    if (!loaded) {
        QCOMPARE(viewer.statusText(), QStringLiteral("加载失败，请重试！"));
        QVERIFY(viewer.findChild<QLabel *>(QStringLiteral("statusLabel"))->isVisible());
        QVERIFY(viewer.pictureBytes().isEmpty());
    }
    // Download outcomes never produce feedback messages in any row.
    QVERIFY(feedback.entries().isEmpty());
}

void TestPhotoViewer::slowServerTimesOutWithoutBlocking()
{
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    // A 200 ms timeout against the held route, so the only way this download can end is by timing
    // out.
    viewer.setDownloadLimits(PhotoViewer::DefaultMaxDownloadBytes, 200);
    QSignalSpy failed(&viewer, &PhotoViewer::photoFailed);
    // open() returns while the server has not answered.
    viewer.open(QStringLiteral("张  三"), QStringLiteral("*") + m_server.url(QStringLiteral("/slow.jpg")) + QStringLiteral("@x"));
    QCOMPARE(viewer.statusText(), QStringLiteral("图片载入中"));
    // Waiting here keeps the event loop running; open() itself returned with the status still in
    // the loading state.
    QVERIFY(failed.wait(kLongWaitMs));
    QCOMPARE(viewer.statusText(), QStringLiteral("加载失败，请重试！"));
    // After the timeout the viewer must have closed its connection, which shows up as no held
    // socket still being connected.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.heldRequestsAbandoned(QStringLiteral("/slow.jpg")), kLongWaitMs);
}

// The first photo's request stays held while the viewer steps to the second, whose route answers
// at once.
void TestPhotoViewer::overlappingDownloadsKeepCaptionAndPictureTogether()
{
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    QSignalSpy loaded(&viewer, &PhotoViewer::photoLoaded);
    const QString part = QStringLiteral("*") + m_server.url(QStringLiteral("/slow.jpg")) + QStringLiteral("@slow*")
                         + m_server.url(QStringLiteral("/small.png")) + QStringLiteral("@fast");
    viewer.open(QStringLiteral("张  三"), part);
    // Waits until the log shows a /slow.jpg request before stepping on.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().count(QStringLiteral("/slow.jpg")) >= 1, kLongWaitMs);
    viewer.showNext();
    QVERIFY(loaded.wait(kLongWaitMs));
    // The first signal argument is the 1-based position, 2 meaning the second item.
    QCOMPARE(loaded.last().first().toInt(), 2);

    // The first photo's answer arrives late; it must not replace the second.
    m_server.release(QStringLiteral("/slow.jpg"), QStringLiteral("/a.jpg"));
    // Waits until every held socket is closed or answered, then lets one more event pass run so a
    // late reply would have been delivered before the checks.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.heldRequestsAbandoned(QStringLiteral("/slow.jpg")), kLongWaitMs);
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 1);
    QVERIFY(viewer.caption().endsWith(QStringLiteral("fast 共2张照片，第2张")));
    // Size and bytes still belong to the 200 x 100 PNG.
    QCOMPARE(viewer.pictureSize(), QSize(200, 100));
    QCOMPARE(viewer.pictureBytes(), m_smallPng);
}

void TestPhotoViewer::entryWithoutPhotos_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("empty") << QString();
    QTest::newRow("separators only") << QStringLiteral("**");
}

// The viewer is made visible first, so the test shows that an empty part hides it and posts
// exactly one information message.
void TestPhotoViewer::entryWithoutPhotos()
{
    QFETCH(QString, part);
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    QVERIFY(openAndWait(viewer, twoPhotos()));
    QVERIFY(viewer.isVisible());

    viewer.open(QStringLiteral("李  四"), part);
    QVERIFY(!viewer.isVisible());
    QCOMPARE(feedback.entries().size(), 1);
    QCOMPARE(feedback.entries().first().title, QStringLiteral("无照片"));
    QCOMPARE(feedback.entries().first().text, QStringLiteral("未查找到签到照片"));
    QCOMPARE(feedback.entries().first().icon, MessageIcon::Information);
}

void TestPhotoViewer::captionAndStepping()
{
    TopmostRecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    feedback.viewer = &viewer;
    QSignalSpy loaded(&viewer, &PhotoViewer::photoLoaded);
    QVERIFY(openAndWait(viewer, twoPhotos()));
    // The caption is the name, the label, then the count and position text.
    QCOMPARE(viewer.caption(), QStringLiteral("张  三 2026-11-05-08:50:00 共2张照片，第1张"));
    QVERIFY(viewer.staysOnTop());

    // Wheel backwards on the first photo.
    wheel(&viewer, 120);
    QCOMPARE(feedback.texts(), QStringList{QStringLiteral("已是第一张图片")});
    QCOMPARE(feedback.entries().last().title, QStringLiteral("提示"));

    // Wheel forwards over the picture shows the second.
    wheel(viewer.findChild<QLabel *>(QStringLiteral("pictureBox")), -120);
    QVERIFY(loaded.wait(kLongWaitMs));
    QCOMPARE(viewer.caption(), QStringLiteral("张  三 2026-11-05-18:30:00 共2张照片，第2张"));
    QCOMPARE(viewer.pictureSize(), QSize(300, 900));

    // Once more: the end of the list.
    wheel(&viewer, -120);
    QCOMPARE(feedback.texts().last(), QStringLiteral("已是最后一张图片"));
    QCOMPARE(feedback.entries().last().title, QStringLiteral("提示"));
    QCOMPARE(viewer.index(), 2);

    // The overlay steps back.
    auto *overlayButton = viewer.findChild<QPushButton *>(QStringLiteral("overlayButton"));
    QVERIFY(overlayButton);
    QLabel *picture = viewer.findChild<QLabel *>(QStringLiteral("pictureBox"));
    // A button-less move 10 px from the picture's left edge at mid height brings up the overlay
    // showing the backward text.
    const QPointF left(10, picture->height() / 2);
    QMouseEvent move(QEvent::MouseMove, left, picture->mapToGlobal(left), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QVERIFY(overlayButton->isVisible());
    QCOMPARE(overlayButton->text(), QStringLiteral("上一张"));
    // The overlay button sits in its own top-level window, which has the picture's height.
    QCOMPARE(overlayButton->window()->height(), picture->height());
    overlayButton->click();
    QVERIFY(loaded.wait(kLongWaitMs));
    QCOMPARE(viewer.index(), 1);

    // Moving the viewer takes the overlay away.
    QApplication::sendEvent(picture, &move);
    QVERIFY(overlayButton->isVisible());
    // Moving the viewer hides the overlay; QTRY is used because this can happen after the move is
    // processed.
    viewer.move(viewer.pos() + QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!overlayButton->isVisible(), kLongWaitMs);

    // Messages are never hidden behind the viewer, which is topmost again after them.
    QCOMPARE(feedback.topmostDuringMessage, (QList<bool>{false, false}));
    QVERIFY(viewer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(viewer.isVisible());
}

// Stepping from a landscape photo to a portrait one with the "下一张" strip
// narrows the viewer; the strip moves with it to the new picture's right
// edge rather than staying where the wider window was.
void TestPhotoViewer::overlayStaysWithAResizedViewer()
{
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    QSignalSpy loaded(&viewer, &PhotoViewer::photoLoaded);
    QVERIFY(openAndWait(viewer, twoPhotos()));
    // The 1000 x 500 landscape picture gives an 800-wide window, as in windowedLayout.
    QCOMPARE(viewer.width(), 800);
    auto *overlayButton = viewer.findChild<QPushButton *>(QStringLiteral("overlayButton"));
    QLabel *picture = viewer.findChild<QLabel *>(QStringLiteral("pictureBox"));
    // A point 10 px inside the picture's right edge brings up the forward strip.
    const QPointF right(picture->width() - 10, picture->height() / 2);
    QMouseEvent move(QEvent::MouseMove, right, picture->mapToGlobal(right), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QVERIFY(overlayButton->isVisible());
    QCOMPARE(overlayButton->text(), QStringLiteral("下一张"));

    overlayButton->click();
    QVERIFY(loaded.wait(kLongWaitMs));
    QCOMPARE(viewer.index(), 2);
    // The 300 x 900 portrait gives a 600-wide window.
    QCOMPARE(viewer.width(), 600);
    QVERIFY(overlayButton->isVisible());
    QWidget *overlay = overlayButton->window();
    // pictureRect is in viewer coordinates; it is mapped to global so it can be compared with the
    // top-level overlay's geometry.
    const QRect pictureOnScreen(viewer.mapToGlobal(viewer.pictureRect().topLeft()),
                                viewer.pictureRect().size());
    // QRect::right() is left + width - 1, so a 100 px strip flush with the right edge starts at
    // right - 99. For the portrait picture at x 200 with width 200, right is 399 and the strip
    // starts at 300 in viewer coordinates.
    QCOMPARE(overlay->geometry(),
             QRect(pictureOnScreen.right() - 99, pictureOnScreen.top(), 100, pictureOnScreen.height()));
    QCOMPARE(overlayButton->size(), overlay->size());
    QVERIFY(viewer.geometry().contains(overlay->geometry()));
}

void TestPhotoViewer::doubleClickStripsAndFullScreen()
{
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    QSignalSpy loaded(&viewer, &PhotoViewer::photoLoaded);
    QVERIFY(openAndWait(viewer, twoPhotos()));
    QLabel *picture = viewer.findChild<QLabel *>(QStringLiteral("pictureBox"));
    const int y = picture->height() / 2;

    // Double-clicking near the right edge steps forward, and near the left edge steps back.
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(picture->width() - 10, y));
    QVERIFY(loaded.wait(kLongWaitMs));
    QCOMPARE(viewer.index(), 2);
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, y));
    QVERIFY(loaded.wait(kLongWaitMs));
    QCOMPARE(viewer.index(), 1);

    QMenu *menu = viewer.findChild<QMenu *>(QStringLiteral("pictureMenu"));
    QVERIFY(menu);
    // Returns the menu action with exactly this text, or null if there is none.
    const auto entry = [menu](const QString &text) {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };
    // In a window, only the full-screen entry is enabled; the pair swaps in full screen.
    QVERIFY(entry(QStringLiteral("全屏浏览"))->isEnabled());
    QVERIFY(!entry(QStringLiteral("小屏浏览"))->isEnabled());

    // The middle toggles full screen: the landscape picture spans the screen's width.
    const QRect windowed = viewer.geometry();
    // A double-click in the middle toggles full screen instead of stepping.
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(picture->width() / 2, y));
    QVERIFY(viewer.isFullScreenMode());
    const QRect screen = viewer.screen()->geometry();
    QCOMPARE(viewer.geometry(), screen);
    QVERIFY(!viewer.findChild<QLabel *>(QStringLiteral("captionLabel"))->isVisible());
    QVERIFY(!viewer.findChild<QPushButton *>(QStringLiteral("closeButton"))->isVisible());
    // The landscape picture fills the screen width and keeps its 2:1 ratio. For a 1920 x 1080
    // screen that gives 960 high, at y = (1080 - 960) / 2 = 60, with integer division.
    const int height = 500 * screen.width() / 1000;
    QCOMPARE(viewer.pictureRect(), QRect(0, (screen.height() - height) / 2, screen.width(), height));
    QVERIFY(!entry(QStringLiteral("全屏浏览"))->isEnabled());
    QVERIFY(entry(QStringLiteral("小屏浏览"))->isEnabled());

    // A second middle double-click restores exactly the earlier windowed geometry and shows the
    // caption again.
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(picture->width() / 2, picture->height() / 2));
    QVERIFY(!viewer.isFullScreenMode());
    QCOMPARE(viewer.geometry(), windowed);
    QVERIFY(viewer.findChild<QLabel *>(QStringLiteral("captionLabel"))->isVisible());
    QVERIFY(feedback.entries().isEmpty());
}

void TestPhotoViewer::closing_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QString>("how");
    // The "×" row clicks the close button; the other rows trigger the menu action with that text.
    QTest::newRow("close button") << false << QStringLiteral("×");
    QTest::newRow("退出 in a window") << false << QStringLiteral("退出");
    QTest::newRow("退出 leaves full screen first") << true << QStringLiteral("退出");
}

void TestPhotoViewer::closing()
{
    QFETCH(bool, fullScreen);
    QFETCH(QString, how);

    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    QVERIFY(openAndWait(viewer, twoPhotos()));
    const QRect windowed = viewer.geometry();
    // Windowed rows pass false here, which leaves the viewer in its window.
    viewer.setFullScreenMode(fullScreen);
    if (how == QStringLiteral("×")) {
        viewer.findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    } else {
        const QList<QAction *> actions = viewer.findChild<QMenu *>(QStringLiteral("pictureMenu"))->actions();
        for (QAction *action : actions) {
            if (action->text() == how)
                action->trigger();
        }
    }
    // Closing hides the viewer, leaves full screen, restores the windowed geometry, shows the
    // loading status again and drops the picture.
    QVERIFY(!viewer.isVisible());
    QVERIFY(!viewer.isFullScreenMode());
    QCOMPARE(viewer.geometry(), windowed);
    QCOMPARE(viewer.statusText(), QStringLiteral("图片载入中"));
    QVERIFY(!viewer.isPictureShown());
    QVERIFY(viewer.pictureBytes().isEmpty());

    // Opened again, it starts at the first photo.
    QVERIFY(openAndWait(viewer, twoPhotos()));
    QVERIFY(viewer.caption().endsWith(QStringLiteral("共2张照片，第1张")));
}

void TestPhotoViewer::windowedLayout_data()
{
    // Each row gives the expected window width and picture rectangle. For example, 1000 x 500
    // scaled by 0.8 is 800 x 400 at y 30.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QRect>("picture");

    // Below the 30-pixel caption.
    QTest::newRow("wide landscape scaled to 800") << QStringLiteral("/a.jpg") << 800 << QRect(0, 30, 800, 400);
    // Scaled by 600 / 900 to 200 x 600; the window shrinks to 600, and (600 - 200) / 2 puts the
    // picture at x 200.
    QTest::newRow("tall portrait scaled to 600 high, centred") << QStringLiteral("/b.png") << 600 << QRect(200, 30, 200, 600);
    // The picture is not enlarged; (800 - 200) / 2 puts it at x 300.
    QTest::newRow("small picture unscaled, centred") << QStringLiteral("/small.png") << 800 << QRect(300, 30, 200, 100);
}

void TestPhotoViewer::windowedLayout()
{
    QFETCH(QString, path);
    QFETCH(int, windowWidth);
    QFETCH(QRect, picture);

    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    QVERIFY(openAndWait(viewer, QStringLiteral("*") + m_server.url(path) + QStringLiteral("@x")));
    QCOMPARE(viewer.width(), windowWidth);
    QCOMPARE(viewer.pictureRect(), picture);
    // The picture label and the status label both occupy exactly the picture rectangle.
    QCOMPARE(viewer.findChild<QLabel *>(QStringLiteral("pictureBox"))->geometry(), picture);
    QCOMPARE(viewer.findChild<QLabel *>(QStringLiteral("statusLabel"))->geometry(), picture);
    const QRect close = viewer.findChild<QPushButton *>(QStringLiteral("closeButton"))->geometry();
    // The close button touches the right edge, and the caption ends one pixel before the button.
    QCOMPARE(close.right(), viewer.width() - 1);
    QCOMPARE(viewer.findChild<QLabel *>(QStringLiteral("captionLabel"))->geometry().right(), close.left() - 1);
}

void TestPhotoViewer::savingWritesTheBytesAsDownloaded()
{
    QTemporaryDir dir;
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    // A PNG is saved as downloaded, under a ".jpg" name; the label's slashes
    // cannot lead out of the folder.
    QVERIFY(openAndWait(viewer, QStringLiteral("*") + m_server.url(QStringLiteral("/b.png")) + QStringLiteral("@../11/05 08:50")));
    // The save is expected to succeed because the PNG has finished loading.
    QVERIFY(viewer.savePictureTo(dir.path()));

    // The name's spaces are removed; in the label the slashes become '_' and the space and colon
    // are dropped, then the count text follows.
    const QString name = QStringLiteral("张三.._11_050850共1张照片第1张.jpg");
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are exactly as served, even under the ".jpg" name.
    QCOMPARE(file.readAll(), m_png);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    QCOMPARE(feedback.entries().size(), 1);
    QCOMPARE(feedback.entries().first().title, QStringLiteral("已保存"));
    // The success text ends with the path in native separators.
    QCOMPARE(feedback.entries().first().text, QStringLiteral("图片已成功保存至：") + QDir::toNativeSeparators(path));
    QCOMPARE(feedback.entries().first().icon, MessageIcon::Information);
}

void TestPhotoViewer::savingFailures_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("folder missing") << true << false;
    QTest::newRow("nothing downloaded") << false << true;
}

// A save fails either into a missing folder with a picture loaded, or into an existing folder with
// nothing loaded; each gives one error message and writes no file.
void TestPhotoViewer::savingFailures()
{
    QFETCH(bool, withPicture);
    QFETCH(bool, folderExists);

    QTemporaryDir dir;
    RecordingFeedback feedback;
    PhotoViewer viewer(feedback);
    const QString path = withPicture ? QStringLiteral("/a.jpg") : QStringLiteral("/missing.jpg");
    // The spy waits on whichever signal the row's route leads to.
    QSignalSpy done(&viewer, withPicture ? &PhotoViewer::photoLoaded : &PhotoViewer::photoFailed);
    viewer.open(QStringLiteral("张  三"), QStringLiteral("*") + m_server.url(path) + QStringLiteral("@x"));
    QVERIFY(done.wait(kLongWaitMs));

    // The "gone" subfolder is never created.
    const QString folder = folderExists ? dir.path() : dir.filePath(QStringLiteral("gone"));
    QVERIFY(!viewer.savePictureTo(folder));
    QCOMPARE(feedback.entries().size(), 1);
    QCOMPARE(feedback.entries().first().title, QStringLiteral("保存失败"));
    QCOMPARE(feedback.entries().first().text, QStringLiteral("图片保存失败，请重试！"));
    QCOMPARE(feedback.entries().first().icon, MessageIcon::Error);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Creates the application object and runs the slots in declaration order, which is what lets later
// tests rely on the routes set up in initTestCase.
QTEST_MAIN(TestPhotoViewer)
#include "tst_photo_viewer.moc"
