// The text side of check-in photos: the photo part of a detail entry
// ("*link@label*link@label"), the address a link is fetched from, and the file
// name a shown photo is saved under.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

struct PhotoItem
{
    QString link;
    QString label;
};

// The non-empty "*"-separated items of a photo part, in order. An item is split
// at its last "@": the run writes "link@date-time", and a link may itself hold
// an "@" while the label never does. An item without "@" is all link.
QList<PhotoItem> parsePhotoPart(const QString &photoPart);

// The address to fetch for a link: http and https links keep their scheme (a
// secure link is never fetched in the clear); a link without "://" is taken as
// http. Any other scheme, or a link without a host, gives an invalid QUrl and
// is not fetched.
QUrl photoUrl(const QString &link);

// True for the schemes the viewer fetches and follows redirects to.
bool isFetchableScheme(const QString &scheme);

// Whether a download of `from` may follow a redirect to `to`: only to http or
// https with a host, and never from https down to http.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);

// The file name a photo is saved under: the caption without " ", "-", ":" and
// "，", made safe as a single name inside the chosen folder (no path
// separators, no characters the file systems refuse, no "." or ".." names,
// bounded length), followed by ".jpg".
QString savedPhotoFileName(const QString &caption);
