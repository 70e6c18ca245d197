# The interface languages, number formats, templates, language names and the 17
# interface dictionaries, compiled into the core.
set(QUENBAR_DICTIONARY_CODES ar zh zh-tw es de fr pt hi ko it ru vi ja nl pl id ro)
set(dictionary_entries)
foreach(code ${QUENBAR_DICTIONARY_CODES})
  string(REPLACE "-" "_" symbol "dictionary_${code}")
  list(APPEND dictionary_entries ${symbol} data/localization/dictionaries/${code}.json)
endforeach()
quenbar_embed_data(quenbar_core localization_data
  NAMESPACE quenbar::embedded
  PLAIN
    interface_languages data/localization/interface_languages.json
    number_formats data/localization/number_formats.json
    interface_templates data/localization/templates.json
    language_names data/localization/language_names.json
  PACKED ${dictionary_entries})

# The packed dictionaries are inflated by the core itself.
find_package(ZLIB REQUIRED)
target_link_libraries(quenbar_core PUBLIC ZLIB::ZLIB)

# The maker's website, whose pages exist once per interface language.
set(QUENBAR_SITE_HOST "quenbar.app" CACHE STRING "Host of the maker's website, without scheme or slash")
set_source_files_properties(${PROJECT_SOURCE_DIR}/core/src/localization/site_url.cpp
  PROPERTIES COMPILE_DEFINITIONS "QUENBAR_SITE_HOST=\"${QUENBAR_SITE_HOST}\"")
