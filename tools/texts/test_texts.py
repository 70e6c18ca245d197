"""The dictionary check refuses bad dictionaries, naming the key, and passes a good one."""

import importlib.machinery
import json
import os
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("texts", os.path.join(HERE, "texts"))
# The tool has no .py suffix: load it by hand as a module.
texts = types.ModuleType("texts")
texts.__file__ = loader.path
loader.exec_module(texts)

KEYS = ["Close", "OK", "Use {language}", "{count} words"]
GOOD = {
    "de": {"Close": "Schließen", "Use {language}": "{language} verwenden",
           "{count} words": "{count, plural, one {# Wort} other {# Wörter}}"},
    "ru": {"Close": "Закрыть", "OK": "ОК", "Use {language}": "Использовать {language}",
           "{count} words": "{count, plural, one {# слово} few {# слова} many {# слов} other {# слова}}"},
    "ar": {"Close": "إغلاق", "OK": "حسنًا", "Use {language}": "استخدم {language}",
           "{count} words": "{count, plural, zero {لا كلمات} one {كلمة} two {كلمتان} few {# كلمات}"
                            " many {# كلمة} other {# كلمة}}"},
}


def folder(dictionaries, raw=None):
    root = tempfile.mkdtemp()
    os.makedirs(os.path.join(root, "dictionaries"))
    os.makedirs(os.path.join(root, "same"))
    with open(os.path.join(root, "keys.txt"), "w", encoding="utf-8") as f:
        f.write("".join(k + "\n" for k in KEYS))
    for lang in texts.LANGUAGES:
        mapping = dictionaries.get(lang, {k: "«%s»" % k for k in KEYS if lang not in GOOD})
        with open(os.path.join(root, "dictionaries", lang + ".json"), "w", encoding="utf-8") as f:
            f.write(raw if raw is not None and lang == "de" else texts.stored_form(mapping))
    with open(os.path.join(root, "same", "de.txt"), "w", encoding="utf-8") as f:
        f.write("OK\n")
    return root


def with_de(**changes):
    de = dict(GOOD["de"])
    de.update(changes)
    return de


class CheckTest(unittest.TestCase):
    def test_good_dictionaries_pass(self):
        problems, coverage = texts.check(folder(GOOD), KEYS)
        self.assertEqual(problems, [])
        self.assertEqual(coverage["de"], (4, 4))

    def test_bad_dictionaries_fail_naming_their_key(self):
        ru_without_few = dict(GOOD["ru"], **{"{count} words": "{count, plural, one {# слово} many {# слов} other {# слова}}"})
        ar_without_two = dict(GOOD["ar"], **{"{count} words": "{count, plural, zero {لا} one {كلمة} few {# كلمات}"
                                                              " many {# كلمة} other {# كلمة}}"})
        cases = [
            ("misspelt placeholder", {"de": with_de(**{"Use {language}": "{langauge} verwenden"})}, "de",
             "Use {language}", "placeholders differ"),
            ("ru without few", {"ru": ru_without_few}, "ru", "{count} words", '"few"'),
            ("ar without two", {"ar": ar_without_two}, "ar", "{count} words", '"two"'),
            ("empty value", {"de": with_de(Close="")}, "de", "Close", "empty value"),
            ("value equal to its key", {"de": with_de(Close="Close")}, "de", "Close", "equals its key"),
            ("plural without other", {"de": with_de(**{"{count} words": "{count, plural, one {# Wort}}"})}, "de",
             "{count} words", '"other"'),
            ("key no longer used", {"de": with_de(Gone="Weg")}, "de", "Gone", "no longer used"),
            ("missing key", {"de": {k: v for k, v in GOOD["de"].items() if k != "Close"}}, "de", "Close", "missing"),
        ]
        for name, dictionaries, lang, key, message in cases:
            with self.subTest(name):
                problems, _ = texts.check(folder(dict(GOOD, **dictionaries)), KEYS)
                self.assertTrue(any(p[0] == lang and p[1] == key and message in p[2] for p in problems), problems)

    def test_stored_form_is_enforced_and_written_by_format(self):
        cases = [
            ("keys out of order", json.dumps(dict(reversed(list(GOOD["de"].items()))), ensure_ascii=False, indent=2) + "\n",
             "Close", "order"),
            ("four-space indent", json.dumps(GOOD["de"], ensure_ascii=False, indent=4) + "\n", None, "stored form"),
            ("not flat", json.dumps({"Close": {"x": "y"}}), "Close", "not a text"),
        ]
        for name, raw, key, message in cases:
            with self.subTest(name):
                root = folder(GOOD, raw)
                problems, _ = texts.check(root, KEYS)
                self.assertTrue(any(p[0] == "de" and p[1] == key and message in p[2] for p in problems), problems)
        root = folder(GOOD, cases[0][1])
        texts.cmd_format(type("Args", (), {"localization": root, "root": None})())
        self.assertEqual(texts.check(root, KEYS)[0], [])

    def test_plural_categories_reached(self):
        self.assertEqual(texts.reached("ru"), {"one", "few", "many"})
        self.assertEqual(texts.reached("ar"), {"zero", "one", "two", "few", "many", "other"})
        self.assertEqual(texts.reached("fr"), {"one", "many", "other"})
        self.assertEqual(texts.reached("ja"), {"other"})
        self.assertEqual([texts.plural_category("ro", n) for n in (0, 1, 2, 20, 101)], ["few", "one", "few", "other", "few"])


class HarvestTest(unittest.TestCase):
    def test_literals_of_calls(self):
        code = ('localization::format(count == 1 ? "{count} word" : "{count} words", {{"count", c}});\n'
                'uiText("Series view \\u2192"); localization::text("Two " "parts");\n'
                'localization::format("{count} {unit}", {{"unit", "chapters"}}); QB_TEXT("Marked");\n'
                'uiText(name(x, "not this"));')
        keys = set(texts.call_literals(code)) | set(texts.filled_values(code))
        self.assertEqual(keys, {"{count} word", "{count} words", "Series view \u2192", "Two parts", "{count} {unit}",
                                "chapters", "Marked"})

    def test_recorded_texts_the_harvest_lacks(self):
        keys = ["Close", "Import {count} {unit}", "Export {format}"]
        recorded = ["Close", "Import 3 chapters", "Import {count} {unit}", "Export DOCX", "A test's own text",
                    "Export", "Closed", "Import 3", "17,061", "5\u201310%"]
        self.assertEqual(texts.unharvested(recorded, keys, {"A test's own text"}), ["Closed", "Export", "Import 3"])

    def test_lint_sees_widget_calls_and_alerts(self):
        code = ('label->setText(QStringLiteral("Saved")); new QPushButton(QStringLiteral("Open"), this);\n'
                'Alert{QStringLiteral("Gone"), m}; form->addRow(uiText("Title"), f); b->setText(uiText("Fine"));\n'
                'icon->setText(QStringLiteral("close"));')
        root = tempfile.mkdtemp()
        os.makedirs(os.path.join(root, "app", "x"))
        with open(os.path.join(root, "app", "x", "a.cpp"), "w", encoding="utf-8") as f:
            f.write(code)
        self.assertEqual([hit[2] for hit in texts.lint(root, {"close"})], ["Saved", "Open", "Gone"])


if __name__ == "__main__":
    unittest.main()
