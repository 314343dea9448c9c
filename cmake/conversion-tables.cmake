# The ready-made tables of every conversion fanjian-make-table knows
# (t2s.txt, tw2s.txt, tw2sp.txt, hk2s.txt, s2t.txt), made from OpenCC's
# dictionaries as installed on the build machine, without the builder's own
# overrides. fanjian_conversion_tables(FOLDER TARGET) makes them in FOLDER
# with a target TARGET that the default build builds; the list of their
# paths is in FANJIAN_CONVERSION_TABLES afterwards.
set(FANJIAN_CONVERSIONS t2s tw2s tw2sp hk2s s2t)
function(fanjian_conversion_tables folder target)
  set(tables)
  foreach(conversion IN LISTS FANJIAN_CONVERSIONS)
    set(table ${folder}/${conversion}.txt)
    add_custom_command(OUTPUT ${table}
      COMMAND ${PROJECT_SOURCE_DIR}/src/tools/fanjian-make-table --force --no-overrides --conversion ${conversion} ${table} > /dev/null
      DEPENDS ${PROJECT_SOURCE_DIR}/src/tools/fanjian-make-table
      COMMENT "Making the table ${conversion}.txt")
    list(APPEND tables ${table})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${tables})
  set(FANJIAN_CONVERSION_TABLES ${tables} PARENT_SCOPE)
endfunction()
