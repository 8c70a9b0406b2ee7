# The app's pictures, icons and audio explanations, compiled into the app as Qt resources under
# ":/assets/...". Every picture has an SVG source in assets/; the ones that the
# app loads as PNG are rendered at build time by tools/svg_to_png.

set(PLOVAR_ASSETS_DIR ${PROJECT_SOURCE_DIR}/assets)

# Loaded as SVG at run time, drawn at the size they are shown at (the login
# screen's pictures too: a large picture in PNG takes longer to decode than the
# SVG to draw, and the login screen is the first thing the app shows).
set(plovar_svg_assets
    icons/audiotrack.svg
    icons/check.svg
    icons/chevron_left.svg
    icons/chevron_right.svg
    icons/close.svg
    icons/description.svg
    icons/dinner_dining.svg
    icons/error.svg
    icons/folder.svg
    icons/handshake.svg
    icons/health_and_safety.svg
    icons/home.svg
    icons/info.svg
    icons/login.svg
    icons/logout.svg
    icons/phone.svg
    icons/playlist_add.svg
    icons/question_mark.svg
    icons/settings.svg
    icons/touch_app.svg
    icons/update.svg
    icons/visibility.svg
    icons/visibility_off.svg
    icons/warning.svg
    images/culturally_safe_care.svg
    images/dunmoral_thumbnail_app.svg
    icons/picture_as_pdf.svg
    icons/app_shortcut.svg
    icons/share.svg
    icons/book.svg
    icons/key.svg
    images/plovar_logo.svg
    images/plovar_logo_full.svg
    types/back.svg
    types/bubbles.svg
    icons/assistant_outlined.svg
    icons/date_range.svg
    icons/liquid_medication.svg
    icons/medical_information.svg
    icons/insights.svg
    icons/lock.svg
    images/tarnel_rd.svg
    images/corlin_st.svg
    # The home page's icons and the clinic staff's pictures.
    icons/calendar_month.svg
    icons/notifications.svg
    icons/photo_camera.svg
    icons/watch_later.svg
    images/staff/DOCTOR.svg
    images/staff/ABROWN.svg
    images/staff/HKIM.svg
    images/staff/JPARK.svg
    images/staff/KTAYLOR.svg
    images/staff/LNAIR.svg
    images/staff/MOSEI.svg
    images/staff/RDIAZ.svg
    images/staff/SFORD.svg
    images/staff/TWHITE.svg
    icons/show_chart.svg)

# The spoken explanations, made by tools/make-audio.sh.
set(plovar_audio_assets
    audio/transport_eligibility.m4a
    audio/closing_gap_intro.m4a
    audio/next_of_kin_intro.m4a
    audio/power_of_attorney_intro.m4a
    audio/overall_chart.m4a
    audio/bmi_chart.mp3
    audio/blood_glucose_chart.mp3
    audio/waist_to_height_ratio_chart.m4a
    audio/total_cholesterol_chart.m4a
    audio/HbA1c_chart.m4a
    audio/ACR_chart.m4a
    audio/eGFR_chart.m4a
    audio/systolic_diastolic_blood_pressure.mp3
    audio/update_table_intro.mp3
    audio/security_key_intro.mp3
    audio/shared_table_intro.mp3
    audio/permission_log_intro.mp3)

# The lifestyle pages' icons and the food diary's pictures, one per item.
list(APPEND plovar_svg_assets icons/edit_calendar.svg icons/people_outline.svg)
file(GLOB plovar_diary_pictures RELATIVE ${PLOVAR_ASSETS_DIR} CONFIGURE_DEPENDS
     ${PLOVAR_ASSETS_DIR}/images/diary/*.svg)
list(APPEND plovar_svg_assets ${plovar_diary_pictures})
# The survey pages' icons.
list(APPEND plovar_svg_assets icons/edit.svg icons/menu_book.svg)

# The data updates table's delete button.
list(APPEND plovar_svg_assets icons/delete_outline.svg)

# Shipped as PNG: <name without .svg/.png> <width> <height>, several times the
# size they are shown at, so they stay sharp on high-density screens.
set(plovar_png_assets
    "images/plovar_logo_small 260 260"
    "images/culturally_safe_care 900 240"
    "images/default_avatar 480 480")

function(plovar_add_assets target)
    set(png_files)
    foreach(entry ${plovar_png_assets})
        separate_arguments(parts UNIX_COMMAND "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 width)
        list(GET parts 2 height)
        set(source ${PLOVAR_ASSETS_DIR}/${name}.svg)
        set(output ${CMAKE_CURRENT_BINARY_DIR}/assets/${name}.png)
        get_filename_component(output_dir ${output} DIRECTORY)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                    $<TARGET_FILE:svg_to_png> ${source} ${output} ${width} ${height}
            DEPENDS svg_to_png ${source}
            COMMENT "Rendering assets/${name}.png"
            VERBATIM)
        list(APPEND png_files ${output})
        set_source_files_properties(${output} PROPERTIES GENERATED TRUE)
    endforeach()

    set(svg_files)
    foreach(name ${plovar_svg_assets})
        list(APPEND svg_files ${PLOVAR_ASSETS_DIR}/${name})
    endforeach()

    qt_add_resources(${target} plovar_svg_assets PREFIX "/" BASE ${PROJECT_SOURCE_DIR}
                     FILES ${svg_files})
    set(audio_files)
    foreach(name ${plovar_audio_assets})
        list(APPEND audio_files ${PLOVAR_ASSETS_DIR}/${name})
    endforeach()
    # Compressed audio gains nothing from the resource compiler's zlib.
    qt_add_resources(${target} plovar_audio_assets PREFIX "/" BASE ${PROJECT_SOURCE_DIR}
                     OPTIONS --no-compress FILES ${audio_files})
    qt_add_resources(${target} plovar_png_assets PREFIX "/" BASE ${CMAKE_CURRENT_BINARY_DIR}
                     FILES ${png_files})
endfunction()
