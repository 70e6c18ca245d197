#pragma once
// The 25 local analyses as benchmark names and tool ids, for the benches that run each:
// QUENBAR_EACH_ANALYSIS(X) calls X(name, "tool id") once per analysis.

#define QUENBAR_EACH_ANALYSIS(X) \
    X(readability, "analysis:readability") \
    X(difficulty, "analysis:difficulty") \
    X(sentences, "analysis:sentences") \
    X(prose_rhythm, "analysis:prose-rhythm") \
    X(vocabulary, "analysis:vocabulary") \
    X(vocab_complexity, "analysis:vocab-complexity") \
    X(reading_time, "analysis:reading-time") \
    X(words, "analysis:words") \
    X(repetition, "analysis:repetition") \
    X(passive, "analysis:passive") \
    X(show_tell, "analysis:show-tell") \
    X(sensory, "analysis:sensory") \
    X(narrative_distance, "analysis:narrative-distance") \
    X(rhetorical, "analysis:rhetorical") \
    X(dialogue_tags, "analysis:dialogue-tags") \
    X(pacing, "analysis:pacing") \
    X(dialogue, "analysis:dialogue") \
    X(opening_lines, "analysis:opening-lines") \
    X(lines, "analysis:lines") \
    X(para_length, "analysis:para-length") \
    X(sentence_starters, "analysis:sentence-starters") \
    X(filler_words, "analysis:filler-words") \
    X(velocity, "analysis:velocity") \
    X(word_cloud, "publishing:word-cloud") \
    X(adverb_scanner, "analysis:adverb-scanner")
