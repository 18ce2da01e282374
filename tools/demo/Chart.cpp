/*
 * Builds a chart of accounts from the bar-separated text in kChart, along with the parameter rows
 * that tie account codes to reporting formats and their concepts. The Chart constructor does the
 * work in successive passes: parse the accounts, index them by code, mark those with subaccounts,
 * turn kRules into rows per format, and finally use those rows to give postable accounts their
 * group codes and concept text. The passes can't be reordered, since later ones read what earlier
 * ones left in accounts_ and parameters_. conceptFormats() supplies the formats, and their order
 * there also decides where a concept sits in the text. Once built, the chart is read through
 * account() and parameters(), which only look things up.
 */
#include "Chart.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "CodePage.h"

namespace quenara::demo {
namespace {

// code|name|por_ret in per cent (blank for none)
const char* const kChart = R"(1|ACTIVO|
1.1|DISPONIBLE|
1.1.05|CAJA|
1.1.05.05|CAJA GENERAL|
1.1.05.05.01|CAJA GENERAL PRINCIPAL|
1.1.05.05.02|CAJA GENERAL SUCURSAL NORTE|
1.1.05.10|CAJAS MENORES|
1.1.05.10.01|CAJA MENOR ADMINISTRACIÓN|
1.1.05.10.02|CAJA MENOR VENTAS|
1.1.05.15|MONEDA EXTRANJERA|
1.1.10|BANCOS|
1.1.10.05|MONEDA NACIONAL|
1.1.10.05.01|BANCO ANDINO CTA CTE 012-34567-8|
1.1.10.05.02|BANCO DEL CAFÉ CTA CTE 123-456789-01|
1.1.10.05.03|BANCO MERCANTIL DEL SUR CTA CTE 0045-6998-7|
1.1.10.05.04|BANCO POPULAR DE LA SABANA CTA CTE 310-12345-6|
1.1.10.10|MONEDA EXTRANJERA|
1.1.10.10.01|BANCO ANDINO PANAMÁ CTA USD 70-123|
1.1.20|CUENTAS DE AHORRO|
1.1.20.05|BANCOS|
1.1.20.05.01|BANCO DEL CAFÉ AHORROS 456-789012-34|
1.1.20.05.02|CORPORACIÓN FINANCIERA DEL VALLE AHORROS 0123-4567|
1.2|INVERSIONES|
1.2.05|ACCIONES|
1.2.05.15|INDUSTRIA MANUFACTURERA|
1.2.05.45|ACTIVIDAD FINANCIERA|
1.2.15|BONOS|
1.2.15.05|BONOS PÚBLICOS NACIONALES|
1.2.25|CERTIFICADOS|
1.2.25.05|CERTIFICADOS DE DEPÓSITO A TÉRMINO (CDT)|
1.3|DEUDORES|
1.3.05|CLIENTES|
1.3.05.05|NACIONALES|
1.3.05.10|DEL EXTERIOR|
1.3.25|CUENTAS POR COBRAR A SOCIOS Y ACCIONISTAS|
1.3.25.05|A SOCIOS|
1.3.25.10|A ACCIONISTAS|
1.3.30|ANTICIPOS Y AVANCES|
1.3.30.05|A PROVEEDORES|
1.3.30.15|A TRABAJADORES|
1.3.55|ANTICIPO DE IMPUESTOS Y CONTRIBUCIONES O SALDOS A FAVOR|
1.3.55.05|ANTICIPO DE IMPUESTOS DE RENTA Y COMPLEMENTARIOS|
1.3.55.15|RETENCIÓN EN LA FUENTE|
1.3.55.15.01|RETENCIÓN POR VENTAS|
1.3.55.15.02|RETENCIÓN POR SERVICIOS|
1.3.55.15.03|RETENCIÓN POR RENDIMIENTOS FINANCIEROS|
1.3.55.15.04|RETENCIÓN POR ARRENDAMIENTOS|
1.3.55.17|IMPUESTO A LAS VENTAS RETENIDO|
1.3.55.18|IMPUESTO DE INDUSTRIA Y COMERCIO RETENIDO|
1.3.65|CUENTAS POR COBRAR A TRABAJADORES|
1.3.65.05|VIVIENDA|
1.3.65.95|OTROS|
1.3.80|DEUDORES VARIOS|
1.3.80.20|CUENTAS POR COBRAR DE TERCEROS|
1.3.80.95|OTROS|
1.3.99|PROVISIONES|
1.3.99.05|CLIENTES|
1.4|INVENTARIOS|
1.4.35|MERCANCÍAS NO FABRICADAS POR LA EMPRESA|
1.4.35.01|MERCANCÍAS GRAVADAS|
1.4.35.02|MERCANCÍAS EXCLUIDAS|
1.4.55|MATERIALES, REPUESTOS Y ACCESORIOS|
1.4.55.05|MATERIALES|
1.5|PROPIEDADES, PLANTA Y EQUIPO|
1.5.04|TERRENOS|
1.5.04.05|URBANOS|
1.5.16|CONSTRUCCIONES Y EDIFICACIONES|
1.5.16.05|EDIFICIOS|
1.5.16.10|OFICINAS|
1.5.16.20|BODEGAS|
1.5.24|EQUIPO DE OFICINA|
1.5.24.05|MUEBLES Y ENSERES|
1.5.24.10|EQUIPOS|
1.5.28|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
1.5.28.05|EQUIPOS DE PROCESAMIENTO DE DATOS|
1.5.28.10|EQUIPOS DE TELECOMUNICACIONES|
1.5.40|FLOTA Y EQUIPO DE TRANSPORTE|
1.5.40.05|AUTOS, CAMIONETAS Y CAMPEROS|
1.5.40.08|CAMIONES, VOLQUETAS Y FURGONES|
1.5.92|DEPRECIACIÓN ACUMULADA|
1.5.92.05|CONSTRUCCIONES Y EDIFICACIONES|
1.5.92.15|EQUIPO DE OFICINA|
1.5.92.20|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
1.5.92.35|FLOTA Y EQUIPO DE TRANSPORTE|
1.6|INTANGIBLES|
1.6.35|LICENCIAS|
1.6.35.05|LICENCIAS DE SOFTWARE|
1.6.75|RETENCIONES EN CONSORCIOS Y UNIONES TEMPORALES|
1.6.75.05|IVA RETENIDO POR CONSORCIOS|15
1.7|DIFERIDOS|
1.7.05|GASTOS PAGADOS POR ANTICIPADO|
1.7.05.20|SEGUROS Y FIANZAS|
1.7.05.25|ARRENDAMIENTOS|
2|PASIVO|
2.1|OBLIGACIONES FINANCIERAS|
2.1.05|BANCOS NACIONALES|
2.1.05.05|SOBREGIROS|
2.1.05.10|PAGARÉS|
2.2|PROVEEDORES|
2.2.05|NACIONALES|
2.2.05.01|PROVEEDORES NACIONALES|
2.2.10|DEL EXTERIOR|
2.2.10.01|PROVEEDORES DEL EXTERIOR|
2.3|CUENTAS POR PAGAR|
2.3.35|COSTOS Y GASTOS POR PAGAR|
2.3.35.05|GASTOS FINANCIEROS|
2.3.35.15|GASTOS LEGALES|
2.3.35.25|HONORARIOS|
2.3.35.30|SERVICIOS TÉCNICOS|
2.3.35.35|SERVICIOS DE MANTENIMIENTO|
2.3.35.40|ARRENDAMIENTOS|
2.3.35.45|TRANSPORTES, FLETES Y ACARREOS|
2.3.35.50|SERVICIOS PÚBLICOS|
2.3.35.55|SEGUROS|
2.3.35.95|OTROS|
2.3.60|DIVIDENDOS O PARTICIPACIONES POR PAGAR|
2.3.60.05|DIVIDENDOS|
2.3.60.10|PARTICIPACIONES|
2.3.65|RETENCIÓN EN LA FUENTE|
2.3.65.05|SALARIOS Y PAGOS LABORALES|
2.3.65.10|DIVIDENDOS Y/O PARTICIPACIONES|33
2.3.65.15|HONORARIOS|11
2.3.65.20|COMISIONES|11
2.3.65.25|SERVICIOS|4
2.3.65.30|ARRENDAMIENTOS|3.5
2.3.65.35|RENDIMIENTOS FINANCIEROS|7
2.3.65.40|COMPRAS|3.5
2.3.65.75|AUTORRETENCIONES|
2.3.65.95|OTRAS RETENCIONES Y PATRIMONIO|2.5
2.3.67|IMPUESTO A LAS VENTAS RETENIDO|
2.3.67.01|IVA RETENIDO RÉGIMEN COMÚN|15
2.3.67.02|IVA RETENIDO RÉGIMEN SIMPLIFICADO|15
2.3.68|IMPUESTO DE INDUSTRIA Y COMERCIO RETENIDO|
2.3.68.05|RETEICA POR PAGAR|0.69
2.3.70|RETENCIONES Y APORTES DE NÓMINA|
2.3.70.05|APORTES A ENTIDADES PROMOTORAS DE SALUD EPS|
2.3.70.06|APORTES A ADMINISTRADORAS DE RIESGOS PROFESIONALES ARP|
2.3.70.10|APORTES AL ICBF, SENA Y CAJAS DE COMPENSACIÓN|
2.3.70.30|LIBRANZAS|
2.3.80|ACREEDORES VARIOS|
2.3.80.30|FONDOS DE CESANTÍAS Y/O PENSIONES|
2.3.80.95|OTROS|
2.4|IMPUESTOS, GRAVÁMENES Y TASAS|
2.4.04|DE RENTA Y COMPLEMENTARIOS|
2.4.04.05|VIGENCIA FISCAL CORRIENTE|
2.4.08|IMPUESTO SOBRE LAS VENTAS POR PAGAR|
2.4.08.05|IVA GENERADO EN VENTAS 16%|
2.4.08.06|IVA GENERADO EN VENTAS 10%|
2.4.08.10|IVA DESCONTABLE POR COMPRAS 16%|
2.4.08.11|IVA DESCONTABLE POR COMPRAS 10%|
2.4.08.15|IVA DESCONTABLE POR SERVICIOS|
2.4.12|DE INDUSTRIA Y COMERCIO|
2.4.12.05|VIGENCIA FISCAL CORRIENTE|
2.4.36|RETENCIÓN EN LA FUENTE E IMPUESTO DE TIMBRE|
2.4.36.05|IMPUESTO DE TIMBRE RETENIDO|1
2.4.36.25|IMPUESTO A LAS VENTAS RETENIDO EN CONSORCIOS|15
2.5|OBLIGACIONES LABORALES|
2.5.05|SALARIOS POR PAGAR|
2.5.05.01|SALARIOS POR PAGAR|
2.5.10|CESANTÍAS CONSOLIDADAS|
2.5.10.01|CESANTÍAS CONSOLIDADAS|
2.5.15|INTERESES SOBRE CESANTÍAS|
2.5.15.01|INTERESES SOBRE CESANTÍAS|
2.5.20|PRIMA DE SERVICIOS|
2.5.20.01|PRIMA DE SERVICIOS|
2.5.25|VACACIONES CONSOLIDADAS|
2.5.25.01|VACACIONES CONSOLIDADAS|
2.8|OTROS PASIVOS|
2.8.05|ANTICIPOS Y AVANCES RECIBIDOS|
2.8.05.05|DE CLIENTES|
3|PATRIMONIO|
3.1|CAPITAL SOCIAL|
3.1.05|CAPITAL SUSCRITO Y PAGADO|
3.1.05.05|CAPITAL AUTORIZADO|
3.1.05.10|CAPITAL POR SUSCRIBIR (DB)|
3.1.15|APORTES SOCIALES|
3.1.15.05|CUOTAS O PARTES DE INTERÉS SOCIAL|
3.3|RESERVAS|
3.3.05|RESERVAS OBLIGATORIAS|
3.3.05.05|RESERVA LEGAL|
3.6|RESULTADOS DEL EJERCICIO|
3.6.05|UTILIDAD DEL EJERCICIO|
3.6.05.01|UTILIDAD DEL EJERCICIO|
3.6.10|PÉRDIDA DEL EJERCICIO|
3.6.10.01|PÉRDIDA DEL EJERCICIO|
3.7|RESULTADOS DE EJERCICIOS ANTERIORES|
3.7.05|UTILIDADES ACUMULADAS|
3.7.05.01|UTILIDADES ACUMULADAS|
4|INGRESOS|
4.1|OPERACIONALES|
4.1.35|COMERCIO AL POR MAYOR Y AL POR MENOR|
4.1.35.24|VENTA DE PRODUCTOS TEXTILES Y PRENDAS DE VESTIR|
4.1.35.36|VENTA DE ARTÍCULOS DE FERRETERÍA|
4.1.35.48|VENTA DE EQUIPO DE OFICINA Y COMPUTACIÓN|
4.1.35.95|VENTA DE OTROS PRODUCTOS|
4.1.55|ACTIVIDADES INMOBILIARIAS, EMPRESARIALES Y DE ALQUILER|
4.1.55.20|ARRENDAMIENTO DE BIENES INMUEBLES|
4.1.55.40|ACTIVIDADES EMPRESARIALES DE CONSULTORÍA|
4.1.75|DEVOLUCIONES EN VENTAS (DB)|
4.1.75.05|COMERCIO AL POR MAYOR Y AL POR MENOR|
4.2|NO OPERACIONALES|
4.2.10|FINANCIEROS|
4.2.10.05|INTERESES|
4.2.10.20|DIFERENCIA EN CAMBIO|
4.2.10.40|DESCUENTOS COMERCIALES CONDICIONADOS|
4.2.15|DIVIDENDOS Y PARTICIPACIONES|
4.2.15.05|DE SOCIEDADES ANÓNIMAS Y/O ASIMILADAS|
4.2.20|ARRENDAMIENTOS|
4.2.20.10|CONSTRUCCIONES Y EDIFICACIONES|
4.2.45|UTILIDAD EN VENTA DE PROPIEDADES, PLANTA Y EQUIPO|
4.2.45.40|FLOTA Y EQUIPO DE TRANSPORTE|
4.2.50|RECUPERACIONES|
4.2.50.30|DE PROVISIONES|
4.2.50.50|REINTEGRO DE OTROS COSTOS Y GASTOS|
4.2.75|DEVOLUCIONES EN OTRAS VENTAS (DB)|
4.2.75.05|DEVOLUCIONES EN VENTA DE PROPIEDADES, PLANTA Y EQUIPO|
4.2.95|DIVERSOS|
4.2.95.81|AJUSTE AL PESO|
4.2.95.95|OTROS|
5|GASTOS|
5.1|OPERACIONALES DE ADMINISTRACIÓN|
5.1.05|GASTOS DE PERSONAL|
5.1.05.03|SALARIO INTEGRAL|
5.1.05.06|SUELDOS|
5.1.05.12|JORNALES|
5.1.05.15|HORAS EXTRAS Y RECARGOS|
5.1.05.18|COMISIONES|
5.1.05.21|VIÁTICOS|
5.1.05.24|INCAPACIDADES|
5.1.05.27|AUXILIO DE TRANSPORTE|
5.1.05.30|CESANTÍAS|
5.1.05.33|INTERESES SOBRE CESANTÍAS|
5.1.05.36|PRIMA DE SERVICIOS|
5.1.05.39|VACACIONES|
5.1.05.42|PRIMAS EXTRALEGALES|
5.1.05.45|AUXILIOS|
5.1.05.48|BONIFICACIONES|
5.1.05.51|DOTACIÓN Y SUMINISTRO A TRABAJADORES|
5.1.05.54|SEGUROS|
5.1.05.60|INDEMNIZACIONES LABORALES|
5.1.05.63|CAPACITACIÓN AL PERSONAL|
5.1.05.66|GASTOS DEPORTIVOS Y DE RECREACIÓN|
5.1.05.68|APORTES A ADMINISTRADORAS DE RIESGOS PROFESIONALES ARP|
5.1.05.69|APORTES A ENTIDADES PROMOTORAS DE SALUD EPS|
5.1.05.70|APORTES A FONDOS DE PENSIONES Y/O CESANTÍAS|
5.1.05.72|APORTES CAJAS DE COMPENSACIÓN FAMILIAR|
5.1.05.75|APORTES I.C.B.F.|
5.1.05.78|SENA|
5.1.05.84|GASTOS MÉDICOS Y DROGAS|
5.1.05.95|OTROS|
5.1.10|HONORARIOS|
5.1.10.05|JUNTA DIRECTIVA|
5.1.10.10|REVISORÍA FISCAL|
5.1.10.15|AUDITORÍA EXTERNA|
5.1.10.20|AVALÚOS|
5.1.10.25|ASESORÍA JURÍDICA|
5.1.10.30|ASESORÍA FINANCIERA|
5.1.10.35|ASESORÍA TÉCNICA|
5.1.10.95|OTROS|
5.1.15|IMPUESTOS|
5.1.15.05|INDUSTRIA Y COMERCIO|
5.1.15.10|DE TIMBRES|
5.1.15.15|A LA PROPIEDAD RAÍZ|
5.1.15.20|DERECHOS SOBRE INSTRUMENTOS PÚBLICOS|
5.1.15.25|DE VALORIZACIÓN|
5.1.15.40|DE VEHÍCULOS|
5.1.15.95|OTROS|
5.1.20|ARRENDAMIENTOS|
5.1.20.05|TERRENOS|
5.1.20.10|CONSTRUCCIONES Y EDIFICACIONES|
5.1.20.15|MAQUINARIA Y EQUIPO|
5.1.20.20|EQUIPO DE OFICINA|
5.1.20.25|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
5.1.20.40|FLOTA Y EQUIPO DE TRANSPORTE|
5.1.25|CONTRIBUCIONES Y AFILIACIONES|
5.1.25.05|CONTRIBUCIONES|
5.1.25.10|AFILIACIONES Y SOSTENIMIENTO|
5.1.25.15|CUOTAS DE FISCALIZACIÓN Y AUDITAJE|
5.1.30|SEGUROS|
5.1.30.05|MANEJO|
5.1.30.10|CUMPLIMIENTO|
5.1.30.15|CORRIENTE DÉBIL|
5.1.30.20|VIDA COLECTIVA|
5.1.30.25|INCENDIO|
5.1.30.30|TERREMOTO|
5.1.30.35|SUSTRACCIÓN Y HURTO|
5.1.30.40|FLOTA Y EQUIPO DE TRANSPORTE|
5.1.30.45|TRANSPORTE DE MERCANCÍA|
5.1.30.60|RESPONSABILIDAD CIVIL Y EXTRACONTRACTUAL|
5.1.30.70|OBLIGATORIO ACCIDENTES DE TRÁNSITO|
5.1.35|SERVICIOS|
5.1.35.05|ASEO Y VIGILANCIA|
5.1.35.10|TEMPORALES|
5.1.35.15|ASISTENCIA TÉCNICA|
5.1.35.20|PROCESAMIENTO ELECTRÓNICO DE DATOS|
5.1.35.25|ACUEDUCTO Y ALCANTARILLADO|
5.1.35.30|ENERGÍA ELÉCTRICA|
5.1.35.35|TELÉFONO|
5.1.35.40|CORREO, PORTES Y TELEGRAMAS|
5.1.35.50|TRANSPORTE, FLETES Y ACARREOS|
5.1.35.55|GAS|
5.1.35.95|OTROS|
5.1.40|GASTOS LEGALES|
5.1.40.05|NOTARIALES|
5.1.40.10|REGISTRO MERCANTIL|
5.1.40.15|TRÁMITES Y LICENCIAS|
5.1.40.20|ADUANEROS|
5.1.40.25|CONSULARES|
5.1.45|MANTENIMIENTO Y REPARACIONES|
5.1.45.05|TERRENOS|
5.1.45.10|CONSTRUCCIONES Y EDIFICACIONES|
5.1.45.15|MAQUINARIA Y EQUIPO|
5.1.45.20|EQUIPO DE OFICINA|
5.1.45.25|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
5.1.45.40|FLOTA Y EQUIPO DE TRANSPORTE|
5.1.45.60|ARMAMENTO DE VIGILANCIA|
5.1.50|ADECUACIÓN E INSTALACIÓN|
5.1.50.05|INSTALACIONES ELÉCTRICAS|
5.1.50.10|ARREGLOS ORNAMENTALES|
5.1.50.15|REPARACIONES LOCATIVAS|
5.1.55|GASTOS DE VIAJE|
5.1.55.05|ALOJAMIENTO Y MANUTENCIÓN|
5.1.55.15|PASAJES AÉREOS|
5.1.55.20|PASAJES TERRESTRES|
5.1.55.95|OTROS|
5.1.60|DEPRECIACIONES|
5.1.60.05|CONSTRUCCIONES Y EDIFICACIONES|
5.1.60.15|EQUIPO DE OFICINA|
5.1.60.20|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
5.1.60.35|FLOTA Y EQUIPO DE TRANSPORTE|
5.1.95|DIVERSOS|
5.1.95.05|COMISIONES|
5.1.95.10|LIBROS, SUSCRIPCIONES, PERIÓDICOS Y REVISTAS|
5.1.95.15|MÚSICA AMBIENTAL|
5.1.95.20|GASTOS DE REPRESENTACIÓN Y RELACIONES PÚBLICAS|
5.1.95.25|ELEMENTOS DE ASEO Y CAFETERÍA|
5.1.95.30|ÚTILES, PAPELERÍA Y FOTOCOPIAS|
5.1.95.35|COMBUSTIBLES Y LUBRICANTES|
5.1.95.40|ENVASES Y EMPAQUES|
5.1.95.45|TAXIS Y BUSES|
5.1.95.50|ESTAMPILLAS|
5.1.95.60|CASINO Y RESTAURANTE|
5.1.95.65|PARQUEADEROS|
5.1.95.95|OTROS|
5.1.99|PROVISIONES|
5.1.99.10|DEUDORES|
5.2|OPERACIONALES DE VENTAS|
5.2.05|GASTOS DE PERSONAL|
5.2.05.03|SALARIO INTEGRAL|
5.2.05.06|SUELDOS|
5.2.05.12|COMISIONES|
5.2.05.15|HORAS EXTRAS Y RECARGOS|
5.2.05.21|VIÁTICOS|
5.2.05.27|AUXILIO DE TRANSPORTE|
5.2.05.30|CESANTÍAS|
5.2.05.33|INTERESES SOBRE CESANTÍAS|
5.2.05.36|PRIMA DE SERVICIOS|
5.2.05.39|VACACIONES|
5.2.05.42|PRIMAS EXTRALEGALES|
5.2.05.45|AUXILIOS|
5.2.05.48|BONIFICACIONES|
5.2.05.51|DOTACIÓN Y SUMINISTRO A TRABAJADORES|
5.2.05.63|CAPACITACIÓN AL PERSONAL|
5.2.05.68|APORTES A ADMINISTRADORAS DE RIESGOS PROFESIONALES ARP|
5.2.05.69|APORTES A ENTIDADES PROMOTORAS DE SALUD EPS|
5.2.05.70|APORTES A FONDOS DE PENSIONES Y/O CESANTÍAS|
5.2.05.72|APORTES CAJAS DE COMPENSACIÓN FAMILIAR|
5.2.05.75|APORTES I.C.B.F.|
5.2.05.78|SENA|
5.2.05.84|GASTOS MÉDICOS Y DROGAS|
5.2.10|HONORARIOS|
5.2.10.25|ASESORÍA JURÍDICA|
5.2.10.30|ASESORÍA FINANCIERA|
5.2.10.35|ASESORÍA TÉCNICA|
5.2.10.95|OTROS|
5.2.15|IMPUESTOS|
5.2.15.05|INDUSTRIA Y COMERCIO|
5.2.15.40|DE VEHÍCULOS|
5.2.20|ARRENDAMIENTOS|
5.2.20.10|CONSTRUCCIONES Y EDIFICACIONES|
5.2.20.20|EQUIPO DE OFICINA|
5.2.20.25|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
5.2.20.40|FLOTA Y EQUIPO DE TRANSPORTE|
5.2.25|CONTRIBUCIONES Y AFILIACIONES|
5.2.25.10|AFILIACIONES Y SOSTENIMIENTO|
5.2.30|SEGUROS|
5.2.30.05|MANEJO|
5.2.30.25|INCENDIO|
5.2.30.35|SUSTRACCIÓN Y HURTO|
5.2.30.40|FLOTA Y EQUIPO DE TRANSPORTE|
5.2.35|SERVICIOS|
5.2.35.05|ASEO Y VIGILANCIA|
5.2.35.10|TEMPORALES|
5.2.35.15|ASISTENCIA TÉCNICA|
5.2.35.20|PROCESAMIENTO ELECTRÓNICO DE DATOS|
5.2.35.25|ACUEDUCTO Y ALCANTARILLADO|
5.2.35.30|ENERGÍA ELÉCTRICA|
5.2.35.35|TELÉFONO|
5.2.35.40|CORREO, PORTES Y TELEGRAMAS|
5.2.35.50|TRANSPORTE, FLETES Y ACARREOS|
5.2.35.55|GAS|
5.2.35.60|PUBLICIDAD, PROPAGANDA Y PROMOCIÓN|
5.2.35.95|OTROS|
5.2.40|GASTOS LEGALES|
5.2.40.05|NOTARIALES|
5.2.40.15|TRÁMITES Y LICENCIAS|
5.2.45|MANTENIMIENTO Y REPARACIONES|
5.2.45.10|CONSTRUCCIONES Y EDIFICACIONES|
5.2.45.15|MAQUINARIA Y EQUIPO|
5.2.45.20|EQUIPO DE OFICINA|
5.2.45.25|EQUIPO DE COMPUTACIÓN Y COMUNICACIÓN|
5.2.45.40|FLOTA Y EQUIPO DE TRANSPORTE|
5.2.50|ADECUACIÓN E INSTALACIÓN|
5.2.50.15|REPARACIONES LOCATIVAS|
5.2.55|GASTOS DE VIAJE|
5.2.55.05|ALOJAMIENTO Y MANUTENCIÓN|
5.2.55.15|PASAJES AÉREOS|
5.2.55.20|PASAJES TERRESTRES|
5.2.55.95|OTROS|
5.2.60|DEPRECIACIONES|
5.2.60.35|FLOTA Y EQUIPO DE TRANSPORTE|
5.2.95|DIVERSOS|
5.2.95.05|COMISIONES|
5.2.95.10|LIBROS, SUSCRIPCIONES, PERIÓDICOS Y REVISTAS|
5.2.95.15|MÚSICA AMBIENTAL|
5.2.95.20|GASTOS DE REPRESENTACIÓN Y RELACIONES PÚBLICAS|
5.2.95.25|ELEMENTOS DE ASEO Y CAFETERÍA|
5.2.95.30|ÚTILES, PAPELERÍA Y FOTOCOPIAS|
5.2.95.35|COMBUSTIBLES Y LUBRICANTES|
5.2.95.40|ENVASES Y EMPAQUES|
5.2.95.45|TAXIS Y BUSES|
5.2.95.50|ESTAMPILLAS|
5.2.95.60|CASINO Y RESTAURANTE|
5.2.95.65|PARQUEADEROS|
5.2.95.95|OTROS|
5.3|NO OPERACIONALES|
5.3.05|FINANCIEROS|
5.3.05.05|GASTOS BANCARIOS|
5.3.05.15|COMISIONES|
5.3.05.20|INTERESES|
5.3.05.25|DIFERENCIA EN CAMBIO|
5.3.05.35|DESCUENTOS COMERCIALES CONDICIONADOS|
5.3.15|GASTOS EXTRAORDINARIOS|
5.3.15.15|COSTAS Y PROCESOS JUDICIALES|
5.3.15.20|ACTIVIDADES CULTURALES Y CÍVICAS|
5.3.15.95|OTROS|
5.3.95|GASTOS DIVERSOS|
5.3.95.20|MULTAS, SANCIONES Y LITIGIOS|
5.3.95.25|DONACIONES|
5.3.95.81|AJUSTE AL PESO|
5.3.95.95|OTROS|
5.4|IMPUESTO DE RENTA Y COMPLEMENTARIOS|
5.4.05|IMPUESTO DE RENTA Y COMPLEMENTARIOS|
5.4.05.05|IMPUESTO DE RENTA Y COMPLEMENTARIOS|
6|COSTOS DE VENTAS|
6.1|COSTO DE VENTAS Y DE PRESTACIÓN DE SERVICIOS|
6.1.35|COMERCIO AL POR MAYOR Y AL POR MENOR|
6.1.35.24|VENTA DE PRODUCTOS TEXTILES Y PRENDAS DE VESTIR|
6.1.35.36|VENTA DE ARTÍCULOS DE FERRETERÍA|
6.1.35.48|VENTA DE EQUIPO DE OFICINA Y COMPUTACIÓN|
6.1.35.95|VENTA DE OTROS PRODUCTOS|
6.2|COMPRAS|
6.2.05|DE MERCANCÍAS|
6.2.05.01|MERCANCÍAS GRAVADAS|
6.2.05.02|MERCANCÍAS EXCLUIDAS|
6.2.05.03|MERCANCÍAS DE IMPORTACIÓN|
6.2.10|DE MATERIAS PRIMAS|
6.2.10.01|MATERIAS PRIMAS|
6.2.10.02|MATERIALES DE EMPAQUE|
6.2.25|DEVOLUCIONES EN COMPRAS (CR)|
6.2.25.01|DEVOLUCIONES EN COMPRAS|
)";

// One line of kRules, in the units it is typed in. The constructor turns it into a ParameterRow,
// scaling the percentage and adding the account name, so edits to the rules are made here and not
// in the finished rows.
struct RuleSource {
    int format;
    const char* code;
    // Either empty or four characters long, because it is later written into a slot four
    // characters wide. Formats 1005, 1006 and 1010 leave it empty.
    const char* cpt;
    const char* deducion;  // 1001 and 1043
    // Whole per cent here, multiplied by 100 when the row is built, so 50 becomes 5000. It is 0
    // for the formats other than 1001 and 1043.
    int porcenta;          // per cent
};

// The parameter rows. For 1001 a row stands for every postable account under
// its code (the company keeps one row per account); the other formats keep
// the codes as written. Of several codes that hold an account, the longest
// gives its concept, as the rows further down the list do in 1043.
const RuleSource kRules[] = {
    // 1001 Pagos o abonos en cuenta
    {1001, "5.1.05", "5001", "PAG", 100},
    {1001, "5.1.05.18", "5003", "PAG", 100},
    {1001, "5.1.05.54", "5016", "PAG", 100},
    {1001, "5.1.05.68", "5011", "PAG", 100},
    {1001, "5.1.05.69", "5011", "PAG", 100},
    {1001, "5.1.05.70", "5011", "PAG", 100},
    {1001, "5.1.05.72", "5010", "PAG", 100},
    {1001, "5.1.05.75", "5010", "PAG", 100},
    {1001, "5.1.05.78", "5010", "PAG", 100},
    {1001, "5.2.05", "5001", "PAG", 100},
    {1001, "5.2.05.12", "5003", "PAG", 100},
    {1001, "5.2.05.69", "5011", "PAG", 100},
    {1001, "5.2.05.70", "5011", "PAG", 100},
    {1001, "5.2.05.68", "5011", "PAG", 100},
    {1001, "5.2.05.72", "5010", "PAG", 100},
    {1001, "5.2.05.75", "5010", "PAG", 100},
    {1001, "5.2.05.78", "5010", "PAG", 100},
    {1001, "5.1.10", "5002", "PAG", 100},
    {1001, "5.2.10", "5002", "PAG", 100},
    {1001, "5.1.95.05", "5003", "PAG", 100},
    {1001, "5.2.95.05", "5003", "PAG", 100},
    {1001, "5.3.05.15", "5003", "PAG", 100},
    {1001, "5.1.35", "5004", "PAG", 100},
    {1001, "5.2.35", "5004", "PAG", 100},
    {1001, "5.1.40", "5004", "PAG", 100},
    {1001, "5.1.45", "5004", "PAG", 100},
    {1001, "5.2.45", "5004", "PAG", 100},
    {1001, "5.1.50", "5004", "PAG", 100},
    {1001, "5.1.55", "5004", "PAG", 100},
    {1001, "5.2.55", "5004", "PAG", 100},
    {1001, "5.1.20", "5005", "PAG", 100},
    {1001, "5.2.20", "5005", "PAG", 100},
    {1001, "5.3.05.20", "5006", "PAG", 100},
    {1001, "6.2.05", "5007", "PAG", 100},
    {1001, "6.2.10", "5007", "PAG", 100},
    {1001, "1.5.16", "5008", "PAG", 100},
    {1001, "1.5.24", "5008", "PAG", 100},
    {1001, "1.5.28", "5008", "PAG", 100},
    {1001, "1.5.40", "5008", "PAG", 100},
    {1001, "5.1.15", "5015", "PAG", 100},
    {1001, "5.2.15", "5015", "PAG", 100},
    {1001, "5.2.25", "5016", "PAG", 100},
    {1001, "5.2.40", "5004", "PAG", 100},
    {1001, "5.2.50", "5004", "PAG", 100},
    {1001, "5.1.15.10", "5015", "DED", 50},
    {1001, "5.1.25", "5016", "PAG", 100},
    {1001, "5.1.30", "5016", "PAG", 100},
    {1001, "5.2.30", "5016", "PAG", 100},
    {1001, "5.1.95", "5016", "PAG", 100},
    {1001, "5.1.95.20", "5016", "DED", 30},
    {1001, "5.2.95", "5016", "PAG", 100},
    {1001, "5.2.95.95", "5016", "DED", 20},
    {1001, "5.3.05.05", "5016", "PAG", 100},
    {1001, "5.3.15", "5016", "PAG", 100},
    {1001, "5.3.95.20", "5016", "DED", 100},
    {1001, "5.3.95.25", "5016", "PAG", 100},
    {1001, "5.3.95.95", "5016", "PAG", 100},
    // 1002 Retenciones en la fuente practicadas
    {1002, "2.3.65.05", "1301", "", 0},
    {1002, "2.3.65.10", "1302", "", 0},
    {1002, "2.3.65.15", "1303", "", 0},
    {1002, "2.3.65.20", "1304", "", 0},
    {1002, "2.3.65.25", "1305", "", 0},
    {1002, "2.3.65.30", "1306", "", 0},
    {1002, "2.3.65.35", "1307", "", 0},
    {1002, "2.3.65.40", "1308", "", 0},
    {1002, "2.3.65.75", "1310", "", 0},
    {1002, "2.3.65.95", "1310", "", 0},
    {1002, "2.3.67.01", "1311", "", 0},
    {1002, "2.3.67.02", "1312", "", 0},
    {1002, "2.4.36.05", "1320", "", 0},
    {1002, "2.4.36.25", "1311", "", 0},
    {1002, "1.6.75.05", "1311", "", 0},
    // 1003 Retenciones en la fuente que le practicaron
    {1003, "1.3.55.15.01", "1308", "", 0},
    {1003, "1.3.55.15.02", "1305", "", 0},
    {1003, "1.3.55.15.03", "1307", "", 0},
    {1003, "1.3.55.15.04", "1306", "", 0},
    {1003, "1.3.55.17", "1311", "", 0},
    // 1004 Descuentos tributarios
    {1004, "5.3.95.25", "8303", "", 0},
    {1004, "5.3.15.20", "8304", "", 0},
    // 1005 and 1006: the sales tax carries no concept
    {1005, "2.4.08.10", "", "", 0},
    {1005, "2.4.08.11", "", "", 0},
    {1005, "2.4.08.15", "", "", 0},
    {1006, "2.4.08.05", "", "", 0},
    {1006, "2.4.08.06", "", "", 0},
    // 1007 Ingresos recibidos
    {1007, "4.1.35", "4001", "", 0},
    {1007, "4.1.55", "4001", "", 0},
    {1007, "4.1.75", "4001", "", 0},
    {1007, "4.2.10", "4002", "", 0},
    {1007, "4.2.10.05", "4003", "", 0},
    {1007, "4.2.15", "4002", "", 0},
    {1007, "4.2.20", "4002", "", 0},
    {1007, "4.2.45", "4002", "", 0},
    {1007, "4.2.50", "4002", "", 0},
    {1007, "4.2.75", "4002", "", 0},
    {1007, "4.2.95.95", "4002", "", 0},
    // 1008 Saldos de cuentas por cobrar
    {1008, "1.3.05", "1315", "", 0},
    {1008, "1.3.25", "1316", "", 0},
    {1008, "1.3.30", "1317", "", 0},
    {1008, "1.3.65", "1317", "", 0},
    {1008, "1.3.80", "1317", "", 0},
    {1008, "1.3.99", "1318", "", 0},
    // 1009 Saldos de cuentas por pagar
    {1009, "2.2.05", "2201", "", 0},
    {1009, "2.2.10", "2201", "", 0},
    {1009, "2.3.60", "2202", "", 0},
    {1009, "2.1.05", "2203", "", 0},
    {1009, "2.4.04", "2204", "", 0},
    {1009, "2.4.12", "2204", "", 0},
    {1009, "2.3.35", "2205", "", 0},
    {1009, "2.3.70", "2205", "", 0},
    {1009, "2.3.80", "2205", "", 0},
    {1009, "2.8.05", "2205", "", 0},
    {1009, "2.5", "2206", "", 0},
    // 1010 Socios y accionistas: no concept
    {1010, "3.1.05.05", "", "", 0},
    {1010, "3.1.15.05", "", "", 0},
    // 1011 Declaraciones tributarias
    {1011, "1.1.05", "1105", "", 0},
    {1011, "1.1.10", "1110", "", 0},
    {1011, "1.1.20", "1115", "", 0},
    {1011, "1.2.05", "1120", "", 0},
    {1011, "1.2.15", "1120", "", 0},
    {1011, "1.2.25", "1120", "", 0},
    {1011, "1.3.05", "1125", "", 0},
    {1011, "2.2.05", "1140", "", 0},
    // 1012 Cuentas corrientes, de ahorro e inversiones
    {1012, "1.1.10", "1110", "", 0},
    {1012, "1.1.20", "1110", "", 0},
    {1012, "1.2.15", "1115", "", 0},
    {1012, "1.2.25", "1120", "", 0},
    {1012, "1.2.05", "1125", "", 0},
    // 1043 Pagos a través de consorcios: the later row of a longer code wins
    {1043, "5.2", "5004", "PAG", 100},
    {1043, "5.1.35", "5004", "PAG", 100},
    {1043, "5.2.10", "5002", "PAG", 100},
    {1043, "5.2.20", "5005", "PAG", 100},
    {1043, "5.2.55", "5004", "DED", 40},
    {1043, "5.2.95", "5016", "DED", 100},
    // 1044 Retenciones practicadas a través de consorcios
    {1044, "2.3.65.15", "1303", "", 0},
    {1044, "2.3.65.25", "1305", "", 0},
    {1044, "2.3.65.40", "1308", "", 0},
    {1044, "2.3.67.01", "1311", "", 0},
    {1044, "2.4.36.05", "1320", "", 0},
    {1044, "2.4.36.25", "1311", "", 0},
    {1044, "1.6.75.05", "1311", "", 0},
    // 1045 Ingresos de consorcios
    {1045, "4.1.35", "4001", "", 0},
    {1045, "4.1.55", "4001", "", 0},
};

// Divides the formats between the two modes of the classification: these three fill index 1 of an
// account's grupo and concepts, the others index 0. A further consortium format has to be added
// here, or it would be classified with the direct ones.
bool throughConsortium(int format) { return format == 1043 || format == 1044 || format == 1045; }

// Compares plain text and knows nothing of the dots, so "5.2" would also match a code "5.20". Rule
// matching therefore relies on segments having a fixed width at each level, as in kChart: one
// digit for the first two, two digits after that.
bool isPrefix(std::string_view prefix, std::string_view code) {
    // Equal strings count as a match, which lets a rule name a single postable account by its full
    // code.
    return code.size() >= prefix.size() && code.substr(0, prefix.size()) == prefix;
}

// Turns a decimal percentage into an integer in hundredths of a per cent, avoiding floating point:
// "15" gives 1500, "3.5" gives 350 and "0.69" gives 69. The text may hold only digits and a dot,
// as other characters would be added in as if they were digits.
int parseRate(std::string_view s) {
    // A blank rate becomes 0, so afterwards an account without a rate looks the same as one with a
    // rate of zero.
    if (s.empty()) return 0;
    int whole = 0, frac = 0, digits = 0;
    bool dot = false;
    for (char c : s) {
        if (c == '.') {
            dot = true;
            continue;
        }
        if (dot) {
            // Decimals past the second are dropped, not rounded: "0.695" would give 69.
            if (digits < 2) {
                frac = frac * 10 + (c - '0');
                ++digits;
            }
        } else whole = whole * 10 + (c - '0');
    }
    // Pads the fraction to two places. For "3.5" the loop above leaves frac 5 with one digit, and
    // without this step the result would be 305 instead of 350. A whole number passes through with
    // frac still 0.
    while (digits < 2) {
        frac *= 10;
        ++digits;
    }
    return whole * 100 + frac;
}

// The merge process writes the group codes one after the other. A movement
// of two formats is written in the order whose seams spell no third format
// (01 then 04 would read 10 in between, taking the movement into 1010).
std::string groupCodes(std::vector<std::string> codes) {
    // Two-digit codes of all the listed formats, built on the first call and kept, since the list
    // doesn't change while the program runs.
    static const std::vector<std::string> developed = [] {
        std::vector<std::string> v;
        // Adding 100 and dropping the first character keeps the leading zero: 1001 gives 1, then
        // 101, then "01", while 1043 gives "43".
        for (int f : conceptFormats()) v.push_back(std::to_string(f % 100 + 100).substr(1));
        return v;
    }();
    // Joins the codes in the given order and searches the result for the code of a listed format
    // that isn't among them. As the codes are all two characters wide, such a hit can only lie
    // across a seam.
    auto clean = [&](const std::vector<std::string>& order) {
        std::string s;
        for (const auto& c : order) s += c;
        for (const auto& d : developed) {
            // A code that belongs to the movement may turn up at a seam without harm. Codes 11 and
            // 12 join to "1112", where 11 also appears at the second position, yet no foreign
            // format is brought in.
            if (std::find(order.begin(), order.end(), d) != order.end()) continue;
            if (s.find(d) != std::string::npos) return false;
        }
        return true;
    };
    // std::next_permutation visits all the orders only when it starts from the sorted one. Sorting
    // also makes the result independent of the order of the input, as the first clean order in
    // ascending sequence is the one taken.
    std::sort(codes.begin(), codes.end());
    std::vector<std::string> first = codes;
    // For 01 and 04 the sorted order "0104" is refused when 1010 is a listed format, and the next
    // one, "0401", is taken unless 1040 is listed too. The number of orders grows as a factorial,
    // which is fine for the few formats an account belongs to.
    do {
        if (clean(codes)) break;
    } while (std::next_permutation(codes.begin(), codes.end()));
    // When no order is clean, the codes are written in ascending order; the function reports no
    // failure to its caller.
    if (!clean(codes)) codes = first;
    std::string s;
    for (const auto& c : codes) s += c;
    return s;
}

}  // namespace

// The position of a format in this list is used again in the constructor as the slot number of its
// concept, so changing the order of kMovementConceptGroups also moves the concepts within the
// text.
const ConceptFormats& conceptFormats() {
    static const ConceptFormats formats = [] {
        ConceptFormats f{};
        // std::stoi reads base 10 by default, so a leading zero doesn't make the number octal:
        // "08" gives 8 and hence 1008. Text that doesn't start with a number would throw on the
        // first call.
        for (size_t i = 0; i < f.size(); ++i) f[i] = 1000 + std::stoi(std::string(kMovementConceptGroups[i]));
        return f;
    }();
    return formats;
}

// Throws std::logic_error when a code is repeated or a parameter row names an account that the
// chart lacks, so a mistake in the tables stops construction instead of giving a partly filled
// chart.
Chart::Chart() {
    std::string_view all(kChart);
    while (!all.empty()) {
        size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        // The npos case needs its own branch. npos + 1 wraps round to 0, so a last line without a
        // newline would otherwise be handed back whole and the loop would never end.
        all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        if (line.empty()) continue;
        // Both bars must be present in a row, even when the rate is blank, because the three
        // fields are cut at their positions. A name can't contain a bar itself.
        size_t a = line.find('|'), b = line.find('|', a + 1);
        Account acc;
        acc.code = std::string(line.substr(0, a));
        // Cp1252 uses one byte per character, so the later cut of the name to 30 counts characters
        // and can't split an accented letter, as it could in UTF-8.
        acc.name = fromUtf8(line.substr(a + 1, b - a - 1), CodePage::Cp1252);
        acc.rate = parseRate(line.substr(b + 1));
        // The depth is the number of dots plus one: "1" is level 1 and "1.1.05.05.01", with four
        // dots, is level 5.
        acc.level = static_cast<int>(std::count(acc.code.begin(), acc.code.end(), '.')) + 1;
        accounts_.push_back(std::move(acc));
    }
    // Done after parsing, with positions rather than pointers as values, so the index doesn't
    // depend on where the vector keeps its elements. The positions hold only while accounts_ keeps
    // its order. A code that occurs twice isn't inserted again, and that is reported as an error.
    for (size_t i = 0; i < accounts_.size(); ++i)
        if (!byCode_.emplace(accounts_[i].code, i).second)
            throw std::logic_error("cuenta repetida " + accounts_[i].code);
    for (auto& acc : accounts_)
        for (const auto& other : accounts_)
            if (other.code.size() > acc.code.size() && isPrefix(acc.code + ".", other.code)) acc.summary = true;

    // Returns the first 30 characters of the account's name. It doubles as a check that a rule's
    // code exists in the chart. For 1001 it is called with codes taken from the accounts
    // themselves, so the error can only arise from the rules of the other formats.
    auto typeText = [&](const std::string& code) {
        for (const auto& acc : accounts_)
            if (acc.code == code) return acc.name.substr(0, 30);
        throw std::logic_error("la cuenta " + code + " de los parámetros no está en el plan");
    };
    // Each listed format gets an entry in parameters_, in list order, even if kRules has nothing
    // for it; its rows are then empty. Rules for a format that isn't listed are never picked up.
    for (int format : conceptFormats()) {
        std::vector<const RuleSource*> rules;
        for (const auto& r : kRules)
            if (r.format == format) rules.push_back(&r);
        std::vector<ParameterRow> rows;
        auto rowOf = [&](const RuleSource& r, const std::string& code) {
            ParameterRow p;
            p.code = code;
            p.cpt = r.cpt;
            p.type = typeText(code);
            p.deducion = r.deducion;
            // Brings the percentage to hundredths, the same scale parseRate uses for account
            // rates: 40 becomes 4000.
            p.porcenta = r.porcenta * 100;
            return p;
        };
        // Only 1001 is spread out to one row per postable account. Walking the accounts on the
        // outside puts its rows in chart order, whatever the order of the rules.
        if (format == 1001) {
            for (const auto& acc : accounts_) {
                if (acc.summary) continue;
                const RuleSource* best = nullptr;
                for (const auto* r : rules)
                    if (isPrefix(r->code, acc.code) &&
                        (!best || std::string_view(r->code).size() > std::string_view(best->code).size()))
                        best = r;
                // An account that no rule covers gets no row and so stays out of 1001, as happens
                // with 5.1.60.05.
                if (best) rows.push_back(rowOf(*best, acc.code));
            }
        } else {
            // Codes are kept as written and in the order of kRules, summary codes such as "2.5"
            // included. The classification below matches them by prefix, so they needn't be spread
            // over the accounts.
            for (const auto* r : rules) rows.push_back(rowOf(*r, r->code));
        }
        parameters_.push_back({format, std::move(rows)});
    }

    // Classification of every postable account, from the parameter rows.
    const auto& formats = conceptFormats();
    // Relies on parameters_ being complete, because parameters() is called for each format. From
    // here on that vector no longer grows, so pointers to its rows stay valid.
    for (auto& acc : accounts_) {
        if (acc.summary) continue;
        for (int mode = 0; mode < 2; ++mode) {
            std::vector<std::string> codes;
            // Sixty blanks make 15 slots of four characters, one for each of the 15 formats that
            // occur in kRules. More listed formats than that would need a wider text.
            std::string concepts(60, ' ');
            for (size_t i = 0; i < formats.size(); ++i) {
                // Skips formats of the other mode but still counts them in i, so a format keeps
                // the same slot in both modes and the slots of the other mode stay blank.
                if (throughConsortium(formats[i]) != (mode == 1)) continue;
                const ParameterRow* best = nullptr;
                for (const auto& p : parameters(formats[i]))
                    if (isPrefix(p.code, acc.code) && (!best || p.code.size() >= best->code.size())) best = &p;
                if (!best) continue;
                codes.push_back(std::to_string(formats[i] % 100 + 100).substr(1));
                // Overwrites as many characters as the concept has, which keeps the text at its
                // full width. The format at index 1 fills characters 4 to 7, and an empty concept
                // changes nothing.
                concepts.replace(i * 4, best->cpt.size(), best->cpt);
            }
            acc.grupo[mode] = codes.empty() ? std::string() : groupCodes(codes);
            acc.concepts[mode] = concepts;
        }
    }
}

// Gives access to postable accounts only: an unknown code and a summary account both throw
// std::logic_error, with different messages, so callers needn't test the summary flag. The
// reference points into accounts_ and must not outlive the Chart.
const Account& Chart::account(std::string_view code) const {
    auto it = byCode_.find(std::string(code));
    if (it == byCode_.end()) throw std::logic_error("la cuenta " + std::string(code) + " no está en el plan");
    const Account& acc = accounts_[it->second];
    if (acc.summary) throw std::logic_error("la cuenta " + acc.code + " no es de movimiento");
    return acc;
}

// Returns the rows by reference, without copying. The constructor already calls this while
// classifying, after parameters_ has been filled.
const std::vector<ParameterRow>& Chart::parameters(int format) const {
    for (const auto& [f, rows] : parameters_)
        if (f == format) return rows;
    // A static empty vector gives the reference something lasting to point to, so callers can loop
    // over the result without a check. A format that isn't listed therefore looks the same as a
    // listed one without rules.
    static const std::vector<ParameterRow> none;
    return none;
}

}  // namespace quenara::demo
