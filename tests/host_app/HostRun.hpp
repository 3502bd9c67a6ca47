#pragma once

// One run of the vantelo-host program on Qt's offscreen platform, in a folder
// of its own: a script written there, the configuration beside it, and the
// files the script writes (relative names resolve against the folder).

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class HostRun {
public:
	HostRun();

	QString file(const QString &name) const { return folder.filePath(name); }
	QString configDir() const { return file("config"); }
	void writeScript(const QString &text, const QString &name = "script.txt") const;

	// Runs the host on the script to its end; false if it did not end within the time.
	bool run(const QStringList &extraArguments = {}, int timeoutMs = 120000);
	// Starts the host on the script and returns at once.
	void start(const QStringList &extraArguments = {});
	bool waitForFile(const QString &name, int timeoutMs = 60000) const;
	bool waitForExit(int timeoutMs = 60000);
	qint64 pid() const { return process.processId(); }

	int exitCode() const { return code; }
	QString errors() const { return stderrText; }
	QJsonObject dump(const QString &name) const; // empty if the file is missing or broken

private:
	QStringList arguments(const QStringList &extra) const;
	void collect();

	QTemporaryDir folder;
	QProcess process;
	int code = -1;
	QString stderrText;
};

// The dump's entry of a named element of an array ("scenes", "tiles").
QJsonObject named(const QJsonObject &dump, const char *array, const QString &name);
