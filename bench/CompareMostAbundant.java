// CDK's mass of the most abundant isotopologue (MolecularFormulaManipulator's
// MostAbundant) on the formulas given, timed as pattern_bench times ours:
// the formula parsed once, then the mass, for SECONDS after a warm-up of the
// same length. Prints per formula: the formula, the mass to 9 places, and
// microseconds a mass.
//
//   java -cp <cdk jars>:. CompareMostAbundant SECONDS FORMULA...
import org.openscience.cdk.interfaces.IMolecularFormula;
import org.openscience.cdk.silent.SilentChemObjectBuilder;
import org.openscience.cdk.tools.manipulator.MolecularFormulaManipulator;

public final class CompareMostAbundant {
  private static volatile double sink;

  private static double MicrosecondsEach(IMolecularFormula formula, double seconds) {
    for (int round = 0; ; ++round) {
      long calls = 0;
      final long start = System.nanoTime();
      final long end = start + (long) (seconds * 1e9);
      long now;
      do {
        sink = MolecularFormulaManipulator.getMass(formula, MolecularFormulaManipulator.MostAbundant);
        ++calls;
        now = System.nanoTime();
      } while (now < end);
      // The first round warms the JIT up and is not counted.
      if (round == 1) return (now - start) / 1e3 / calls;
    }
  }

  public static void main(String[] args) {
    final double seconds = Double.parseDouble(args[0]);
    for (int i = 1; i < args.length; ++i) {
      IMolecularFormula formula =
          MolecularFormulaManipulator.getMolecularFormula(args[i], SilentChemObjectBuilder.getInstance());
      double mass = MolecularFormulaManipulator.getMass(formula, MolecularFormulaManipulator.MostAbundant);
      System.out.printf("%s\t%.9f\t%.3f%n", args[i], mass, MicrosecondsEach(formula, seconds));
    }
  }
}
