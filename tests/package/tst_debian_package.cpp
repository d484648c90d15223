/*
 * Builds the Debian package once with cpack into a temporary directory, then reads its control
 * fields with dpkg-deb -f and its file list with dpkg-deb -c into members that every later test
 * reads. The tests check the package name, version and architecture, the installed files with
 * their modes, the packages named in Depends, that each NEEDED library of the built programs is
 * owned by a package that Depends names, and that every Depends group can be met on the build
 * machine. All outside tools run through run(), which gives exit code -1 and empty output when a
 * tool times out or crashes.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The Debian package a clerk installs with apt: its name, its files, and a
// Depends line that names every library the programs link, the CJK font and
// Qt's translations, each satisfiable on this Debian machine.
class TestDebianPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every other test; if it fails, QtTest skips the rest, which all depend on the
    // members it fills.
    void initTestCase();
    void isNamedForDebian();
    void installsTheProgramsAndTheirDesktopFiles_data();
    void installsTheProgramsAndTheirDesktopFiles();
    void dependsOn_data();
    void dependsOn();
    void declaresEveryLinkedLibrary();
    void everyDependencyIsSatisfiableHere();

private:
    // A field the package lacks reads as an empty string.
    QString field(const QString &name) const { return m_fields.value(name); }
    // The Depends line as groups of alternatives: name and version floor (may be empty).
    QList<QList<QPair<QString, QString>>> dependencyGroups() const;

    // Holds the build output and the .deb for the whole run; it is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_package;
    // Control field name to value; continuation lines are appended after a newline.
    QHash<QString, QString> m_fields;
    // One line per archive entry, as dpkg-deb -c prints it.
    QStringList m_contents;
};

namespace {

// A default Output, with exit code -1 and empty text, stands for a process that did not finish.
struct Output
{
    int exitCode = -1;
    QString out;
};

// stderr is merged into `out`, so failure messages show the tool's own errors; a crash also
// reports -1, since exitCode() is only taken after a normal exit.
Output run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished fails on a timeout or a failed start, and {} then gives exit code -1; the
    // QProcess destructor ends a process that is still running.
    if (!process.waitForFinished(timeoutMs))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

// The packages holding shared libraries, as dpkg knows them, in one call to
// dpkg (each call reads its whole database). Debian 12 merged /lib into
// /usr/lib, so each path is asked for in both spellings as well.
QHash<QString, QString> owningPackages(const QStringList &paths)
{
    // Each asked path maps to its candidate spellings, which are tried in order later.
    QHash<QString, QStringList> spellings;
    QStringList asked;
    for (const QString &path : paths) {
        // The path as given comes first, followed by the same file with its symbolic links
        // resolved.
        QStringList candidates{path, QFileInfo(path).canonicalFilePath()};
        // Iterates over a copy, so appending inside the loop is allowed; /usr/lib/x/libz.so.1 adds
        // /lib/x/libz.so.1, and /lib/... adds /usr/lib/....
        for (const QString &p : QStringList(candidates))
            candidates.append(p.startsWith(QStringLiteral("/usr/")) ? p.mid(4) : QStringLiteral("/usr") + p);
        candidates.removeDuplicates();
        spellings.insert(path, candidates);
        asked += candidates;
    }
    asked.removeDuplicates();
    // "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6"; paths dpkg does not know are left out.
    QHash<QString, QString> byPath;
    // The exit code is not checked; only lines of the form shown above are used, so a path dpkg
    // does not know just leaves no entry.
    const Output o = run(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + asked);
    for (const QString &line : o.out.split(QLatin1Char('\n'))) {
        // For "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6" the separator is at 11, the path
        // starts two characters later, and the part before the first ':' gives "libc6".
        const qsizetype separator = line.indexOf(QStringLiteral(": /"));
        if (separator > 0)
            byPath.insert(line.mid(separator + 2).trimmed(),
                          line.left(separator).section(QLatin1Char(':'), 0, 0));
    }
    QHash<QString, QString> owners;
    // The first spelling dpkg knows wins; a path with none is missing from the result, so value()
    // on it gives an empty string.
    for (const QString &path : paths) {
        for (const QString &p : spellings.value(path)) {
            if (byPath.contains(p)) {
                owners.insert(path, byPath.value(p));
                break;
            }
        }
    }
    return owners;
}

} // namespace

void TestDebianPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // cpack brings the build up to date and installs into its own staging folder.
    const Output built = run(QStringLiteral(PELVANTI_CPACK),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(PELVANTI_CPACK_CONFIG), QStringLiteral("-B"), m_dir.path()},
                             280000);
    QVERIFY2(built.exitCode == 0, qPrintable(built.out));
    m_package = m_dir.filePath(QStringLiteral(PELVANTI_PACKAGE_FILE));
    QVERIFY2(QFileInfo::exists(m_package), qPrintable(built.out));

    // Control fields come as "Name: value"; section(':', 1) keeps the whole rest of the line, so
    // colons inside a value survive.
    const Output fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_package});
    QCOMPARE(fields.exitCode, 0);
    QString last;
    for (const QString &line : fields.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line starting with a space continues the field before it, as in a long Description.
        if (line.startsWith(QLatin1Char(' ')) && !last.isEmpty()) {
            m_fields[last] += QLatin1Char('\n') + line;
            continue;
        }
        last = line.section(QLatin1Char(':'), 0, 0);
        m_fields[last] = line.section(QLatin1Char(':'), 1).trimmed();
    }
    const Output contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_package});
    QCOMPARE(contents.exitCode, 0);
    m_contents = contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Splits Depends on ',' into groups and each group on '|' into alternatives; "a (>= 2), b | c"
// becomes [[(a, 2)], [(b, ""), (c, "")]].
QList<QList<QPair<QString, QString>>> TestDebianPackage::dependencyGroups() const
{
    // Accepts a lowercase name of at least two characters and an optional ">=" floor only; any
    // other relation or qualifier fails the match.
    static const QRegularExpression entry(
        QStringLiteral("^([a-z0-9][a-z0-9.+-]+)(?:\\s*\\(>=\\s*([^)\\s]+)\\))?$"));
    QList<QList<QPair<QString, QString>>> groups;
    for (const QString &group :
         field(QStringLiteral("Depends")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QList<QPair<QString, QString>> alternatives;
        for (const QString &alternative : group.split(QLatin1Char('|'))) {
            const QRegularExpressionMatch m = entry.match(alternative.trimmed());
            if (!m.hasMatch()) {
                qWarning("not a dependency: %s", qPrintable(alternative));
                // A single entry that fails to parse empties the whole result, which the callers
                // reject.
                return {};
            }
            alternatives.append({m.captured(1), m.captured(2)});
        }
        groups.append(alternatives);
    }
    return groups;
}

void TestDebianPackage::isNamedForDebian()
{
    QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("pelvanti"));
    // The version must equal the one the build passes in.
    QCOMPARE(field(QStringLiteral("Version")), QStringLiteral(PELVANTI_VERSION));
    QCOMPARE(field(QStringLiteral("Architecture")), QStringLiteral("amd64"));
    QVERIFY(!field(QStringLiteral("Maintainer")).isEmpty());
    QVERIFY(!field(QStringLiteral("Description")).isEmpty());
}

void TestDebianPackage::installsTheProgramsAndTheirDesktopFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("desktop program") << QStringLiteral("./usr/bin/pelvanti") << true;
    QTest::newRow("command-line tool") << QStringLiteral("./usr/bin/pelvanti-cli") << true;
    QTest::newRow("menu entry") << QStringLiteral("./usr/share/applications/pelvanti.desktop") << false;
    QTest::newRow("icon") << QStringLiteral("./usr/share/icons/hicolor/256x256/apps/pelvanti.png") << false;
    QTest::newRow("scalable icon") << QStringLiteral("./usr/share/icons/hicolor/scalable/apps/pelvanti.svg")
                                   << false;
    QTest::newRow("statistics file type")
        << QStringLiteral("./usr/share/mime/packages/pelvanti.xml") << false;
}

void TestDebianPackage::installsTheProgramsAndTheirDesktopFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    // "-rwxr-xr-x root/root  1234 2026-01-01 00:00 ./usr/bin/pelvanti"
    const QStringList lines = m_contents.filter(
        QRegularExpression(QStringLiteral("\\s") + QRegularExpression::escape(path) + QStringLiteral("$")));
    // Exactly one entry: a missing file or a duplicate both fail.
    QVERIFY2(lines.size() == 1, qPrintable(m_contents.join(QLatin1Char('\n'))));
    const QString line = lines.constFirst();
    // A leading '-' marks a regular file, not a directory or a link.
    QVERIFY2(line.startsWith(QLatin1Char('-')), qPrintable(line));
    // Character 3 of "-rwxr-xr-x" is the owner's execute bit.
    QCOMPARE(line.mid(3, 1), executable ? QStringLiteral("x") : QStringLiteral("-"));
    QVERIFY2(line.contains(QStringLiteral("root/root")), qPrintable(line));
    // Field 2, counting empty runs as one separator, is the size; a zero-byte file fails.
    QVERIFY2(line.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty).toLongLong() > 0,
             qPrintable(line));
}

void TestDebianPackage::dependsOn_data()
{
    QTest::addColumn<QString>("package");
    for (const char *name : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6",
                             "libqt6network6", "libxlsxwriter4", "libzip4", "libexpat1", "libgsf-1-114", "libical3",
                             "fonts-noto-cjk", "qt6-translations-l10n", "xdg-utils"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDebianPackage::dependsOn()
{
    QFETCH(QString, package);
    const auto groups = dependencyGroups();
    QVERIFY(!groups.isEmpty());
    // The package counts when it is any alternative of any group.
    const bool named = std::any_of(groups.cbegin(), groups.cend(), [&](const auto &group) {
        return std::any_of(group.cbegin(), group.cend(), [&](const auto &a) { return a.first == package; });
    });
    QVERIFY2(named, qPrintable(field(QStringLiteral("Depends"))));
}

// Whatever the programs come to link, the package must name: every NEEDED
// library of both programs maps to a package on the Depends line.
void TestDebianPackage::declaresEveryLinkedLibrary()
{
    // Every alternative counts as declared, so a library owned by the second choice of a group
    // also passes.
    QStringList declared;
    for (const auto &group : dependencyGroups()) {
        for (const auto &a : group)
            declared.append(a.first);
    }
    // Matches ldd lines such as "libz.so.1 => /lib/.../libz.so.1 (0x...)"; lines without "=>" are
    // ignored.
    static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (/\\S+)"));
    QList<QPair<QString, QString>> linked; // program, library path
    // The program paths come from the build, separated by '|'.
    for (const QString &program : QStringLiteral(PELVANTI_PROGRAMS).split(QLatin1Char('|'))) {
        const Output ldd = run(QStringLiteral("ldd"), {program});
        QCOMPARE(ldd.exitCode, 0);
        // objdump's NEEDED entries list only the libraries a program links directly, while ldd
        // also lists indirect ones; ldd only serves to turn each soname into a path.
        const Output needed = run(QStringLiteral("objdump"), {QStringLiteral("-p"), program});
        QCOMPARE(needed.exitCode, 0);
        QHash<QString, QString> paths;
        for (const QString &line : ldd.out.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = resolved.match(line);
            if (m.hasMatch())
                paths.insert(m.captured(1), m.captured(2));
        }
        for (const QString &line : needed.out.split(QLatin1Char('\n'))) {
            if (!line.trimmed().startsWith(QStringLiteral("NEEDED")))
                continue;
            // simplified() collapses "NEEDED   libfoo.so.1" so that field 1 is the soname.
            const QString soname = line.simplified().section(QLatin1Char(' '), 1, 1);
            if (soname.startsWith(QStringLiteral("ld-linux")))
                continue; // the loader, part of libc6
            // A NEEDED library that ldd cannot resolve would also stop the program from starting.
            QVERIFY2(paths.contains(soname), qPrintable(soname + QStringLiteral(" not found by ldd")));
            linked.append({QFileInfo(program).fileName(), paths.value(soname)});
        }
    }
    // Guards against a pass with nothing checked, for example if the objdump output held no NEEDED
    // lines.
    QVERIFY(linked.size() > 5);
    QStringList libraries;
    for (const auto &l : std::as_const(linked))
        libraries.append(l.second);
    // One dpkg call covers every library of both programs; duplicates are removed inside
    // owningPackages.
    const QHash<QString, QString> owners = owningPackages(libraries);
    for (const auto &[program, library] : std::as_const(linked)) {
        const QString package = owners.value(library);
        QVERIFY2(!package.isEmpty(), qPrintable(library + QStringLiteral(" belongs to no package")));
        QVERIFY2(declared.contains(package),
                 qPrintable(QStringLiteral("%1 links %2 of %3, which Depends does not name: %4")
                                .arg(program, library, package, field(QStringLiteral("Depends")))));
    }
}

// The names are Debian's and the floors are met by this Debian 12 machine,
// so `apt install ./pelvanti_….deb` finds everything.
void TestDebianPackage::everyDependencyIsSatisfiableHere()
{
    const auto groups = dependencyGroups();
    QVERIFY(!groups.isEmpty());
    QStringList names;
    for (const auto &group : groups) {
        for (const auto &a : group)
            names.append(a.first);
    }
    // One line per package dpkg knows, installed or not: "name<TAB>status<TAB>version".
    QHash<QString, QString> installed;
    // The exit code is not checked: names dpkg has never seen print an error line, which does not
    // split into three fields and is skipped.
    const Output query = run(QStringLiteral("dpkg-query"),
                             QStringList{QStringLiteral("-W"),
                                         QStringLiteral("-f=${Package}\t${db:Status-Abbrev}\t${Version}\n")} +
                                 names);
    for (const QString &line : query.out.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // "ii" means the package is wanted and installed; packages that are known but removed or
        // only configured are left out.
        if (parts.size() == 3 && parts.at(1).startsWith(QStringLiteral("ii")))
            installed.insert(parts.at(0), parts.at(2));
    }
    for (const auto &group : groups) {
        QStringList tried;
        bool met = false;
        // A group is met by its first installed alternative with no floor, or whose version meets
        // the floor by dpkg's ordering.
        for (const auto &[name, floor] : group) {
            tried.append(name + QLatin1Char(' ') + installed.value(name, QStringLiteral("(not installed)")));
            if (!installed.contains(name))
                continue;
            // dpkg --compare-versions exits with 0 exactly when the relation holds, for example an
            // installed "6.4.2" ge floor "6.4".
            met = floor.isEmpty() ||
                  run(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), installed.value(name),
                                               QStringLiteral("ge"), floor})
                          .exitCode == 0;
            if (met)
                break;
        }
        // The message lists each alternative with its installed version or "(not installed)".
        QVERIFY2(met, qPrintable(QStringLiteral("not met here: ") + tried.join(QStringLiteral(", "))));
    }
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debian_package.moc"
