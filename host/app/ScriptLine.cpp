/*
 * Parses a script text into numbered commands. Each line is split into words on its own, so a
 * quote can't span lines, and the first word becomes the command. Parsing stops at the first line
 * with an open quote.
 */
#include "ScriptLine.hpp"

namespace {

// Splits one line into words; false with a message when a quote is not closed.
bool splitWords(const QString &line, QStringList &words, QString &error)
{
	QString word;
	bool inWord = false, quoted = false;
	for (qsizetype i = 0; i < line.size(); ++i) {
		const QChar c = line.at(i);
		if (quoted) {
			// A backslash before any other character is kept as it is, so "C:\dir" stays
			// unchanged.
			if (c == u'\\' && i + 1 < line.size() && (line.at(i + 1) == u'"' || line.at(i + 1) == u'\\'))
				word += line.at(++i);
			else if (c == u'"')
				quoted = false;
			else
				word += c;
		} else if (c == u'"') {
			// Opening a quote already counts as a word, so "" yields an empty argument. Quotes may
			// also continue a word: ab"c d" is the one word abc d.
			quoted = inWord = true;
		} else if (c == u'#') {
			break;
		} else if (c.isSpace()) {
			if (inWord)
				words.append(word);
			word.clear();
			inWord = false;
		} else {
			word += c;
			inWord = true;
		}
	}
	if (quoted) {
		error = QStringLiteral("a quoted word is not closed");
		return false;
	}
	if (inWord)
		words.append(word);
	return true;
}

} // namespace

ParsedScript parseScript(const QString &text)
{
	ParsedScript script;
	const QStringList lines = text.split(u'\n');
	for (qsizetype i = 0; i < lines.size(); ++i) {
		QStringList words;
		QString error;
		if (!splitWords(lines.at(i), words, error)) {
			script.errorLine = int(i + 1);
			script.error = error;
			return script;
		}
		if (words.isEmpty())
			continue;
		ScriptLine line;
		line.number = int(i + 1);
		// Commands match in any letter case; the arguments keep theirs.
		line.command = words.takeFirst().toLower();
		line.words = words;
		script.lines.push_back(line);
	}
	return script;
}
