# The resources of both Windows programs: the icon, the version information
# that Explorer and Task Manager show, and the manifest.

# The icon's images, drawn at build time: 16 pixels from a design of its own
# on that grid (the big outline blurs there), the others from the outline
# in src/qt/fanjian.svg. ImageMagick packs those below 256 pixels as bitmaps,
# which every Windows reads; pack-icon.pl adds the 256-pixel one as the PNG
# it is (Windows Vista and later), a tenth of a megabyte less in each .exe.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
set(FANJIAN_ICON_IMAGE_SIZES 16 20 24 32 40 48 64 256)
set(FANJIAN_ICO ${CMAKE_BINARY_DIR}/icons/fanjian.ico)
set(icon_images)
set(icon_pngs)
foreach(size IN LISTS FANJIAN_ICON_IMAGE_SIZES)
  if(size EQUAL 16)
    set(outline ${PROJECT_SOURCE_DIR}/src/win32/fanjian-16.svg)
  else()
    set(outline ${PROJECT_SOURCE_DIR}/src/qt/fanjian.svg)
  endif()
  set(png ${CMAKE_BINARY_DIR}/icons/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${outline}
    DEPENDS ${outline}
    COMMENT "Drawing the ${size}x${size} icon")
  if(size EQUAL 256)
    list(APPEND icon_pngs ${png})
  else()
    list(APPEND icon_images ${png})
  endif()
endforeach()
set(bitmap_ico ${CMAKE_BINARY_DIR}/icons/bitmaps.ico)
add_custom_command(OUTPUT ${FANJIAN_ICO}
  COMMAND ${IMAGEMAGICK_CONVERT} ${icon_images} ${bitmap_ico}
  COMMAND perl ${PROJECT_SOURCE_DIR}/cmake/pack-icon.pl ${FANJIAN_ICO} ${bitmap_ico} ${icon_pngs}
  DEPENDS ${icon_images} ${icon_pngs} ${PROJECT_SOURCE_DIR}/cmake/pack-icon.pl
  COMMENT "Packing fanjian.ico" VERBATIM)
add_custom_target(fanjian_ico DEPENDS ${FANJIAN_ICO})

# "1.0" gives 1,0,0,0 and "1.0.0.0".
set(version_parts)
foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND version_parts 0)
  else()
    list(APPEND version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN version_parts "," FANJIAN_RC_VERSION)
list(JOIN version_parts "." FANJIAN_RC_VERSION_TEXT)

set(FANJIAN_RC_COPYRIGHT "${FANJIAN_COPYRIGHT}")

# Gives `target` the icon, a version resource and the manifest `manifest`
# (configured: @FANJIAN_RC_VERSION_TEXT@). The file description is what Task
# Manager shows as the program's name: keep it short; the comments say more.
function(fanjian_windows_resources target file_description comments manifest)
  set(FANJIAN_RC_NAME ${target})
  set(FANJIAN_RC_DESCRIPTION ${file_description})
  set(FANJIAN_RC_COMMENTS ${comments})
  set(FANJIAN_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.exe.manifest)
  configure_file(${manifest} ${FANJIAN_RC_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows-resources.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${FANJIAN_ICO};${FANJIAN_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} fanjian_ico)
endfunction()
