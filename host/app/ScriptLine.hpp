#pragma once

// One line of a host script: a command and its words. Words are separated by
// blanks; a word in double quotes may hold blanks, and \" and \\ inside it
// stand for a quote and a backslash. "#" outside quotes starts a comment.

#include <QString>
#include <QStringList>

#include <vector>

struct ScriptLine {
	int number = 0; // 1-based line number in the script
	QString command;
	QStringList words; // the arguments
};

struct ParsedScript {
	std::vector<ScriptLine> lines; // commands only, blank and comment lines left out
	int errorLine = 0;             // non-zero: this line could not be read
	QString error;
};

ParsedScript parseScript(const QString &text);
