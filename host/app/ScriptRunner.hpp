#pragma once

// Runs a host script (see docs/scripting.md): one command per line, each as a
// user or the real host would do it, with the event loop run between commands
// so that everything the plug-in queues in reaction has happened before the
// next one. Stops at the first failing command with its line number.

#include "ScriptLine.hpp"

#include <obs.h>

#include <QDir>
#include <QObject>
#include <QString>

#include <functional>

namespace standin {
class Host;
}

class ScriptRunner : public QObject {
public:
	// `name` is how the script is named in messages; relative file names
	// resolve against `base`.
	ScriptRunner(standin::Host &host, ParsedScript script, QString name, QDir base);

	// Starts on the next turn of the event loop; `finished` gets 0 after the
	// last command or `quit`, 1 after a failure (the message is on stderr).
	void start(std::function<void(int result)> finished);

private:
	struct Command;
	static const Command *command(const QString &name);

	void step();
	void finish(int result);
	bool fail(const QString &message);
	QString path(const QString &name) const;
	obs_source_t *scene(const QString &name);
	bool panelShown();
	void activateWindow();

	bool add(const QStringList &words);
	bool remove(const QStringList &words);
	bool rename(const QStringList &words);
	bool move(const QStringList &words);
	bool program(const QStringList &words);
	bool preview(const QStringList &words);
	bool studio(const QStringList &words);
	bool transition(const QStringList &words);
	bool view(const QStringList &words);
	bool mode(const QStringList &words);
	bool fixed(const QStringList &words);
	bool click(const QStringList &words);
	bool rightClick(const QStringList &words);
	bool f2(const QStringList &words);
	bool resize(const QStringList &words);
	bool scroll(const QStringList &words);
	bool collection(const QStringList &words);
	bool save(const QStringList &words);
	bool wait(const QStringList &words);
	bool frame(const QStringList &words);
	void advanceFrames(int count);
	bool screenshot(const QStringList &words);
	bool dump(const QStringList &words);
	bool quit(const QStringList &words);

	standin::Host &host;
	ParsedScript script;
	QString name;
	QDir base;
	std::function<void(int)> finished;
	size_t next = 0;
	int delay = 0;      // set by wait: how long before the next command
	bool ended = false; // set by quit
	QString failure;
};
