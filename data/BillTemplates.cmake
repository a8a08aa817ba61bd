# The bill templates the program folder ships (factory and system templates)
# and the demo settings file naming the system templates.
add_executable(qeb_build_bill_templates ${CMAKE_CURRENT_LIST_DIR}/MakeBillTemplates.cpp)
target_link_libraries(qeb_build_bill_templates PRIVATE QEBGReport qeb_grid Qt6::Core)
set(QEB_BILL_MODEL_DIR ${QEB_PROGRAM_DIR}/BillModel)
set(QEB_BILL_MODEL_OUTPUTS ${QEB_BILL_MODEL_DIR}/Default.vfg ${QEB_BILL_MODEL_DIR}/jh.vfg
  ${QEB_BILL_MODEL_DIR}/xh.vfg ${QEB_BILL_MODEL_DIR}/BillDemo.ini)
add_custom_command(OUTPUT ${QEB_BILL_MODEL_OUTPUTS}
  COMMAND qeb_build_bill_templates ${QEB_BILL_MODEL_DIR}
  DEPENDS qeb_build_bill_templates
  COMMENT "Writing the bill templates")
add_custom_target(qeb_bill_templates ALL DEPENDS ${QEB_BILL_MODEL_OUTPUTS})
