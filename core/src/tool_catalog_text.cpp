/*
 * Holds the catalogue of writing tools as one JSON text compiled into the program and hands out a
 * view of it. Nothing is parsed or checked here, so a caller gets the text exactly as typed. The
 * text is one object with a member per grid: outline, characters, analysis and publishing. Each
 * grid has the same four members: `known` lists ids, `catalog` and `featured` describe some of
 * those ids, and `categories` names the sections that catalog entries refer to. The text is
 * constant, so calls share no changing state and can come in any order.
 */
#include "tool_catalog_text.h"

namespace quenbar::tool_grid {

// The catalogue is a raw string literal, so its quotes need no escapes, and each line break and
// indent is part of the returned text; a backslash would reach the JSON parser as it stands. The
// literal ends at the first `)json"`, which the text must therefore not contain. The compiler sees
// only characters: a missing comma or a misspelt key still builds and shows up only once the text
// is parsed or searched. JSON has no comments and no trailing commas, so notes belong outside the
// literal.
std::string_view tool_catalog_text() {
    // Ids and category names are the only links between the lists, and nothing here enforces them.
    // Each id in `catalog` or `featured` also stands in its grid's `known`, and each `category`
    // matches a string in that grid's `categories` letter for letter: `length-balance` is known to
    // the outline and names Structure, its second category. A rename has to change both places.
    // The reverse need not hold: `worldbuilding` is known without an entry, and Voice is a
    // category without a tool. An id counts only together with its grid, since `timeline` is known
    // to both outline and analysis.
    static constexpr std::string_view text = R"json({
 "outline": {
  "known": ["matrix", "canvas", "subplots", "planner", "mood", "worldbuilding", "themes", "three-act", "act-structure", "heros-journey", "story-spine", "story-circle", "turning-points", "inciting-incident", "climax-builder", "length-balance", "tension", "foreshadowing", "foreshadow-payoff", "red-herrings", "plot-twists", "cliffhanger-maker", "narrative-gaps", "plot-gaps", "subplot-resolution", "alt-endings", "summaries", "scene-goals", "chapter-purposes", "chapter-retitler", "titles", "opening-variety", "mirror-scenes", "reader-questions", "board", "timeline", "beats", "plot-threads"],
  "catalog": [
   {"id": "matrix", "label": "Chapter Matrix", "category": "Chapters & scenes"},
   {"id": "canvas", "label": "Canvas", "category": "Planning boards"},
   {"id": "subplots", "label": "Subplots", "category": "Planning boards"},
   {"id": "planner", "label": "Scene Plan", "category": "Planning boards"},
   {"id": "mood", "label": "Mood", "category": "Planning boards"},
   {"id": "themes", "label": "Themes", "category": "Planning boards"},
   {"id": "three-act", "label": "Three Acts", "category": "Structure"},
   {"id": "length-balance", "label": "Length Balance", "category": "Structure"},
   {"id": "tension", "label": "Tension Arc", "category": "Tension & payoff"},
   {"id": "foreshadowing", "label": "Foreshadowing", "category": "Tension & payoff"}
  ],
  "featured": [
   {"id": "board", "label": "Outline Board", "description": "Your scenes as draggable cards, linked to chapters", "badge": null},
   {"id": "timeline", "label": "Timeline", "description": "Lay the story out in time and spot what happens when", "badge": null},
   {"id": "beats", "label": "Beat Sheet", "description": "The classic beat structure mapped onto your story", "badge": null},
   {"id": "plot-threads", "label": "Plot Threads", "description": "Track every open promise to the reader until it pays off", "badge": null}
  ],
  "categories": ["Planning boards", "Structure", "Tension & payoff", "Chapters & scenes"]
 },
 "characters": {
  "known": ["motivation-conflict", "desire-need", "fatal-flaw", "wound-tracker", "secret-tracker", "lie-detector", "goal-tracker", "empathy", "growth", "interview", "rel-dynamics", "relationship-arcs", "power-dynamics", "voice-contrast", "voice-fingerprint", "introductions", "agency", "screentime", "naming", "age-consistency", "alias-tracker", "dossiers", "arcs", "relationships"],
  "catalog": [
   {"id": "screentime", "label": "Screen Time", "category": "Craft checks"}
  ],
  "featured": [
   {"id": "arcs", "label": "Characters", "description": "Track every character's arc across the manuscript", "badge": null},
   {"id": "relationships", "label": "Relationship Map", "description": "See who connects to whom and how those bonds evolve", "badge": null}
  ],
  "categories": ["Depth & motivation", "Relationships & dynamics", "Voice", "Craft checks"]
 },
 "analysis": {
  "known": ["pacing", "pacing-heat-map", "pacing-rx", "tension-escalation", "stakes-escalation", "suspense-meter", "micro-tension", "sentiment", "emotional-arc", "emotional-beats", "scene-types", "scene-purpose", "transitions", "chapter-compression", "flashbacks", "backstory", "info-reveals", "readability", "words", "vocabulary", "vocab-complexity", "sentences", "sentence-starters", "para-length", "passive", "adverb-scanner", "filler-words", "repetition", "cliches", "metaphor-density", "rhetorical", "prose-rhythm", "show-tell", "sensory", "expo-dumps", "narrative-voice", "narrative-distance", "tone", "difficulty", "first-draft-fixer", "dialogue", "dialogue-tags", "dialogue-balance", "dialogue-attribution", "dialogue-pace", "dialogue-auth", "dialogue-subtext", "pov", "names", "motivations", "char-consistency", "char-arcs", "antagonist", "unreliable-narrator", "consistency", "world-consistency", "timeline", "conflicts", "symbolism", "motifs", "thematic-resonance", "theme-development", "setting-atmo", "genre-benchmark", "reader-experience", "manuscript-health", "coach", "opening-lines", "first-lines", "opening-hooks", "hooks", "lines", "endings", "cliffhangers", "prologue-necessity", "epilogue-check", "progress", "velocity", "reading-time", "ai-dev-editor", "ai-continuity", "ai-show-dont-tell", "ai-dialogue", "ai-voice-dna", "ai-voice-diff", "ai-pacing", "ai-engagement"],
  "catalog": [
   {"id": "pacing", "label": "Pacing", "category": "Pacing & tension"},
   {"id": "readability", "label": "Readability", "category": "Prose & style"},
   {"id": "words", "label": "Words", "category": "Prose & style"},
   {"id": "vocabulary", "label": "Vocabulary", "category": "Prose & style"},
   {"id": "vocab-complexity", "label": "Vocab Complexity", "category": "Prose & style"},
   {"id": "sentences", "label": "Sentences", "category": "Prose & style"},
   {"id": "sentence-starters", "label": "Sentence Starters", "category": "Prose & style"},
   {"id": "para-length", "label": "Paragraph Length", "category": "Prose & style"},
   {"id": "passive", "label": "Passive Voice", "category": "Prose & style"},
   {"id": "adverb-scanner", "label": "Adverb Scanner", "category": "Prose & style"},
   {"id": "filler-words", "label": "Filler Words", "category": "Prose & style"},
   {"id": "repetition", "label": "Repetition", "category": "Prose & style"},
   {"id": "rhetorical", "label": "Rhetorical Devices", "category": "Prose & style"},
   {"id": "prose-rhythm", "label": "Prose Rhythm", "category": "Prose & style"},
   {"id": "show-tell", "label": "Show/Tell", "category": "Prose & style"},
   {"id": "sensory", "label": "Sensory", "category": "Prose & style"},
   {"id": "narrative-distance", "label": "Narrative Distance", "category": "Prose & style"},
   {"id": "difficulty", "label": "Difficulty", "category": "Prose & style"},
   {"id": "dialogue", "label": "Dialogue Ratio", "category": "Dialogue"},
   {"id": "dialogue-tags", "label": "Dialogue Tags", "category": "Dialogue"},
   {"id": "opening-lines", "label": "Opening Lines", "category": "Openings & endings"},
   {"id": "lines", "label": "Opening & Closing Lines", "category": "Openings & endings"},
   {"id": "progress", "label": "Progress", "category": "Progress"},
   {"id": "velocity", "label": "Writing Velocity", "category": "Progress"},
   {"id": "reading-time", "label": "Reading Time", "category": "Progress"}
  ],
  "featured": [],
  "categories": ["Pacing & tension", "Structure & scenes", "Prose & style", "Dialogue", "Characters", "Story & theme", "Openings & endings", "Progress"]
 },
 "publishing": {
  "known": ["pitch", "query-hook", "logline", "elevator-pitch", "synopsis", "comp-titles", "blurb", "back-cover", "cover-copy", "title-assessment", "genre", "genre-conventions", "market-positioning", "reader-personas", "age-rating", "tropes", "sequel-potential", "series-bible", "pricing", "checklist", "sensitivity", "isbn-ready", "word-cloud", "publishing", "export", "query-letter", "beta-readers"],
  "catalog": [
   {"id": "word-cloud", "label": "Word Cloud", "category": "Final checks"}
  ],
  "featured": [
   {"id": "publishing", "label": "Publishing Tools", "description": "Your path to publication at a glance, with the next step highlighted", "badge": null},
   {"id": "export", "label": "Export", "description": "Download your manuscript as DOCX, EPUB, PDF, HTML, or Markdown", "badge": null}
  ],
  "categories": ["Pitch & query", "Blurbs & copy", "Market fit", "Final checks"]
 }
})json";
    // The view points into the literal, which lives as long as the program, so it can be kept
    // after the return and nobody frees it. Because `text` is static constexpr, its length is
    // worked out at compile time; each call returns the same view, allocates nothing and needs no
    // lock between threads. The view runs from the first brace to the last with no line break at
    // either end, and its size leaves out the literal's closing zero.
    return text;
}

}  // namespace quenbar::tool_grid
