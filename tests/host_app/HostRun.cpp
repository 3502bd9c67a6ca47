/*
 * Launches one child process in a temporary folder, waits for it and reads back what it left
 * there. The script has to be written before start or run, since the command line names it, and
 * run is simply start followed by waitForExit. A test that must act while the process lives calls
 * start, waitForFile and waitForExit itself. Exit code and error text are filled in by
 * waitForExit, so they hold their initial values until then.
 */
#include "HostRun.hpp"

#include <support/HostStart.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

HostRun::HostRun()
{
	support::presetEveryFrame(configDir().toStdString());
	QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
	environment.insert("QT_QPA_PLATFORM", "offscreen");
	process.setProcessEnvironment(environment);
	process.setWorkingDirectory(folder.path());
}

void HostRun::writeScript(const QString &text, const QString &name) const
{
	QFile script(file(name));
	if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
		script.write(text.toUtf8());
}

QStringList HostRun::arguments(const QStringList &extra) const
{
	// The script path is fixed here, so text written under another name is not what this argument
	// passes.
	return QStringList{"--config", configDir(),        "--output", folder.path(),
			   "--script", file("script.txt"), "--scenes", "6"} +
	       extra;
}

void HostRun::start(const QStringList &extraArguments)
{
	process.start(QStringLiteral(VANTELO_HOST_PATH), arguments(extraArguments));
	process.waitForStarted();
}

bool HostRun::run(const QStringList &extraArguments, int timeoutMs)
{
	start(extraArguments);
	return waitForExit(timeoutMs);
}

bool HostRun::waitForExit(int timeoutMs)
{
	const bool ended = process.waitForFinished(timeoutMs);
	if (!ended)
		process.kill();
	collect();
	return ended;
}

void HostRun::collect()
{
	// A crash has no usable exit code; -1 marks it and still differs from a success of 0.
	code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
	stderrText = QString::fromUtf8(process.readAllStandardError());
}

bool HostRun::waitForFile(const QString &name, int timeoutMs) const
{
	QElapsedTimer waited;
	waited.start();
	while (!QFile::exists(file(name))) {
		if (waited.elapsed() > timeoutMs)
			return false;
		QThread::msleep(20);
	}
	return true;
}

QJsonObject HostRun::dump(const QString &name) const
{
	QFile source(file(name));
	if (!source.open(QIODevice::ReadOnly))
		return {};
	return QJsonDocument::fromJson(source.readAll()).object();
}

QJsonObject named(const QJsonObject &dump, const char *array, const QString &name)
{
	for (const QJsonValue &entry : dump.value(QLatin1String(array)).toArray()) {
		if (entry.toObject().value("name").toString() == name)
			return entry.toObject();
	}
	return {};
}
